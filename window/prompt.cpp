#include "prompt.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <utility>

namespace {
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Announces the prompt on the dialog's first activation, after the events
// the activation itself brings.
class PromptAnnouncer : public QObject {
 public:
  PromptAnnouncer(QDialog* dialog, QString prompt) : dialog_(dialog), prompt_(std::move(prompt)) {
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate || said_) return false;
    said_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          QAccessibleAnnouncementEvent announcement(dialog_, prompt_);
          QAccessible::updateAccessibility(&announcement);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QDialog* dialog_;
  QString prompt_;
  bool said_ = false;
};
#endif
}  // namespace

QString PromptText(const QString& caption, const QString& prompt, const QString& defaultText) {
  // Owned by the active window so window managers keep it above the lesson;
  // placed on the screen's centre all the same.
  QDialog dialog(QApplication::activeWindow(), Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                              Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
  dialog.setObjectName(QStringLiteral("PromptDialog"));
  dialog.setWindowTitle(caption);
  dialog.setWindowModality(Qt::ApplicationModal);

  auto* label = new QLabel(prompt, &dialog);
  label->setObjectName(QStringLiteral("Prompt"));
  label->setTextFormat(Qt::PlainText);
  auto* field = new QLineEdit(&dialog);
  field->setObjectName(QStringLiteral("Value"));
  field->setMaxLength(255);
  field->setText(defaultText);
  field->selectAll();
  field->setMinimumWidth(300);
  label->setBuddy(field);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->setObjectName(QStringLiteral("Buttons"));
  buttons->button(QDialogButtonBox::Ok)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

  auto* layout = new QVBoxLayout(&dialog);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addWidget(buttons);

  dialog.adjustSize();
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    dialog.move(screen->availableGeometry().center() - dialog.rect().center());
  field->setFocus();
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  // Orca 48 now and then handles the key that opened the dialog only once
  // the field has the focus: it then takes the field as its focus without a
  // word and says nothing when the field's own focus event comes. So the
  // prompt is also announced, once the dialog is active and its focus said.
  PromptAnnouncer announcer(&dialog, prompt);
#endif

  return dialog.exec() == QDialog::Accepted ? field->text() : defaultText;
}
