#include "prompt.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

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

  return dialog.exec() == QDialog::Accepted ? field->text() : defaultText;
}
