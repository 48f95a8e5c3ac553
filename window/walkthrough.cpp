// The walk-through's handlers: each makes its press on the lesson and then
// shows the lesson as it now stands. Only the changes since the last
// rendering reach the controls, so a screen reader hears only those.
#include <algorithm>
#include <array>

#include "accessibility.h"
#include "announcement.h"
#include "form1.h"
#include "look.h"
#include "prompt.h"
#include "ui_form1.h"
#include "widgets.h"

namespace {
// The text labels of the lines that light up, lines 5 to 8.
struct LitLine {
  int number;
  QLabel* label;
};
std::array<LitLine, 4> Lines(const Ui::TForm1& ui) {
  return {{{5, ui.Label11}, {6, ui.Label12}, {7, ui.Label14}, {8, ui.Label16}}};
}
std::array<MemoryCell*, 3> Cells(const Ui::TForm1& ui) { return {ui.Edit1, ui.Edit2, ui.Edit3}; }

bool StartsWith(const QStringList& lines, const QStringList& start) {
  return start.size() <= lines.size() && std::equal(start.begin(), start.end(), lines.begin());
}
}  // namespace

void TForm1::Render() {
  const Lesson& now = TheLesson;
  for (const LitLine& line : Lines(*ui)) {
    const bool lit = now.litLine == line.number;
    if (lit != (shown_.litLine == line.number)) Show(line.label, LineLook(lit));
  }
  for (size_t i = 0; i < now.cells.size(); ++i) {
    MemoryCell* cell = Cells(*ui)[i];
    if (now.cells[i].text != shown_.cells[i].text) cell->setText(now.cells[i].text);
    if (now.cells[i].role != shown_.cells[i].role) Show(cell, CellLook(now.cells[i].role));
  }
  if (now.screen != shown_.screen) {
    // Printing appends; anything else starts the screen afresh.
    qsizetype kept = shown_.screen.size();
    if (!StartsWith(now.screen, shown_.screen)) {
      ui->Memo1->clear();
      kept = 0;
    }
    for (qsizetype i = kept; i < now.screen.size(); ++i) ui->Memo1->appendLine(now.screen[i]);
  }
  ui->SpeedButton1->setEnabled(now.startEnabled);
  ui->SpeedButton2->setEnabled(now.nextEnabled);
  shown_ = now;
}

void TForm1::Announce(Command press, const Lesson& before) {
  const auto line = [this](int number) {
    for (const LitLine& lit : Lines(*ui))
      if (lit.number == number) return lit.label->text();
    return QString();
  };
  announcer_->Announce(Announcement(press, before, TheLesson, line));
}

void TForm1::StepBack(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Back();
  Render();
  Announce(Command::Back, before);
}

void TForm1::SpeedButton1Click(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Start();
  Render();
  Announce(Command::Start, before);
}

void TForm1::SpeedButton2Click(QObject*) {
  // The dialog opens over the window as the step has left it so far: line 6 lit.
  const AskText ask = [this](const QString& caption, const QString& prompt, const QString& defaultText) {
    Render();
    return PromptText(caption, prompt, defaultText);
  };
  const Lesson before = TheLesson;
  try {
    TheLesson.Next(ask);
  } catch (...) {
    // What the step did before its error shows; the shell reports the
    // error, and its box is what a screen reader says.
    Render();
    throw;
  }
  Render();
  Announce(Command::Next, before);
}

void TForm1::SpeedButton3Click(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Stop();
  Render();
  FocusSink();
  Announce(Command::Stop, before);
}
