#include "prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <QValidator>

namespace {
// Makes the label the field's name once the dialog is active, after the
// events the activation itself brings.
class NameWhenActive : public QObject {
 public:
  NameWhenActive(QDialog* dialog, QLabel* label, QLineEdit* field) : label_(label), field_(field) {
    dialog->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::WindowActivate || named_) return false;
    named_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          field_->setAccessibleName(label_->text());
          label_->setBuddy(field_);
        },
        Qt::QueuedConnection);
    return false;
  }

 private:
  QLabel* label_;
  QLineEdit* field_;
  bool named_ = false;
};

// A field's text has no line break of its own, so those it holds came with
// the last insertion, which ends at the cursor.
class OneLine final : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    const auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r'; };
    while (pos > 0 && isBreak(input[pos - 1])) input.remove(--pos, 1);
    for (qsizetype i = input.size() - 1; i >= 0; --i) {
      if (!isBreak(input[i])) continue;
      if (input[i] == u'\n' && i > 0 && input[i - 1] == u'\r') {
        input.remove(i, 1);  // CR LF: one blank
        if (i < pos) --pos;
        --i;
      }
      input[i] = u' ';
    }
    return Acceptable;
  }
};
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
  KeepOnOneLine(field);
  field->setText(defaultText);
  field->selectAll();
  field->setMinimumWidth(300);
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
  // Orca 48 now and then handles the key that opened the dialog only once
  // the field has the focus, and then takes the field as its focus without
  // a word. So the field has no name until the dialog is active: Orca says
  // the name with the field's focus where that comes later, or else as the
  // change of its focus's name, and not twice, as it skips a name it has
  // said with the focus.
  const NameWhenActive naming(&dialog, label, field);

  return dialog.exec() == QDialog::Accepted ? field->text() : defaultText;
}

void KeepOnOneLine(QLineEdit* field) { field->setValidator(new OneLine(field)); }
