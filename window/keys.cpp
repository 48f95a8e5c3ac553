// The lesson's keys: the ones a Pascal IDE's debugger and a presenter remote
// use. They work wherever the focus is in the window, on either tab, and do
// nothing while a modal dialog is open.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include <optional>

#include "form1.h"
#include "guard.h"
#include "lesson.h"
#include "ui_form1.h"

void TForm1::FormKeyDown(QObject*, QKeyCombination& Key) {
  const std::optional<Command> command = CommandFor(Key);
  if (!command) return;
  Key = QKeyCombination();
  const std::optional<Command> press = PressFor(*command, TheLesson);
  if (!press) return;
  switch (*press) {
    case Command::Start: ui->SpeedButton1->click(); break;
    case Command::Next: ui->SpeedButton2->click(); break;
    case Command::Stop: ui->SpeedButton3->click(); break;
    case Command::Forward: break;  // PressFor has made it Start or Next
    case Command::Back: StepBack(this); break;
  }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  // Keys reach the window's focused control before the window; the filter
  // sits on the application so that a memo's or the tab bar's own use of
  // Page Up and Page Down never comes first.
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this || QApplication::activeModalWidget()) return false;
  QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
  if (type == QEvent::ShortcutOverride) {
    // Claiming the override keeps any shortcut from taking the key first.
    if (!CommandFor(key)) return false;
  } else {
    RunGuarded([&] { FormKeyDown(this, key); });
    if (key != QKeyCombination()) return false;
  }
  event->accept();
  return true;
}
