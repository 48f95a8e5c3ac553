// The lesson's keys: the ones a Pascal IDE's debugger and a presenter remote
// use. They work wherever the focus is in the window, on either tab, and do
// nothing while a modal dialog is open.
#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include <optional>

#include "form1.h"
#include "guard.h"
#include "ui_form1.h"

namespace {
enum class Command { Start, Next, Stop, Forward, Back };

// Forward is the remote's "next slide": Start when idle, Next while running.
const struct {
  QKeyCombination key;
  Command command;
} kKeys[] = {
    {Qt::Key_F9, Command::Start},
    {Qt::CTRL | Qt::Key_F9, Command::Start},
    {Qt::Key_F5, Command::Start},
    {Qt::Key_F7, Command::Next},
    {Qt::Key_F8, Command::Next},
    {Qt::CTRL | Qt::Key_F2, Command::Stop},
    {Qt::Key_Escape, Command::Stop},
    {Qt::Key_PageDown, Command::Forward},
    {Qt::Key_PageUp, Command::Back},
    {Qt::SHIFT | Qt::Key_F8, Command::Back},
};

std::optional<Command> CommandFor(QKeyCombination key) {
  // Page Up and Page Down on the number pad are the same keys.
  const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
  for (const auto& row : kKeys)
    if (row.key == plain) return row.command;
  return std::nullopt;
}
}  // namespace

void TForm1::FormKeyDown(QObject*, QKeyCombination& Key) {
  const std::optional<Command> command = CommandFor(Key);
  if (!command) return;
  Key = QKeyCombination();
  // click() does nothing on a disabled button, as a mouse click does not.
  switch (*command) {
    case Command::Start: ui->SpeedButton1->click(); break;
    case Command::Next: ui->SpeedButton2->click(); break;
    case Command::Stop: ui->SpeedButton3->click(); break;
    case Command::Forward:
      (ui->SpeedButton1->isEnabled() ? ui->SpeedButton1 : ui->SpeedButton2)->click();
      break;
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
