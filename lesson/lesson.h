// The walk-through of the sample program as a value: what every press
// changes, kept apart from the window that shows it. Start loads g, each
// Next executes one statement of lines 5 to 8 and a fifth ends the program,
// Stop resets, Back undoes the last Start or Next of the run.
#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

// What a memory cell shows of the statement being executed.
enum class Role {
  Rest,     // untouched by the statement
  Written,  // the statement writes it
  Read,     // the statement reads it
  Operand,  // the m cell as the product begins: read, shown apart until F is written
};

struct Cell {
  QString text;
  Role role = Role::Rest;
  bool operator==(const Cell&) const = default;
};

// Asks the learner for a text, as the input dialog does: the caption, the
// prompt and the text the field starts with. Returns what was entered.
using AskText = std::function<QString(const QString& caption, const QString& prompt, const QString& defaultText)>;

class Lesson {
 public:
  // cells[G], cells[M], cells[F]: the g, m and F cells.
  enum Variable : std::size_t { G, M, F };

  // The walk-through's variables, all zero at start-up. Start and Stop
  // never reset Mass or Force: only steps 2 and 3 write them.
  int StepNo = 0;     // Next presses since the last Start or Stop
  double Mass = 0;    // m; written only by a successful input step
  double Force = 0;   // F; written only by a successful product step

  int litLine = 0;  // the executing line of the listing, 5 to 8; 0 for none
  std::array<Cell, 3> cells{Cell{QStringLiteral("   ?!")}, Cell{QStringLiteral("     ?!")},
                            Cell{QStringLiteral("        ?!")}};
  QStringList screen;  // the lines the program has printed
  bool startEnabled = true;
  bool nextEnabled = false;

  // The presses, as their buttons' handlers make them. Errors are not
  // caught: they end the step where they arise, and what was done before
  // stays done. Start and Next first remember the lesson as it was, so that
  // Back returns to it without asking or computing again; Stop forgets.
  void Start();
  void Next(const AskText& ask);
  void Stop();
  void Back();

  // Equal when they hold and show the same; how each got there (the steps
  // Back could undo) is not part of the value.
  bool operator==(const Lesson& other) const;

 private:
  void Remember();

  std::vector<Lesson> history_;  // one per Start or Next of the run, oldest first
};

// The one lesson of the process: it lives outside the window, as long as the process.
extern Lesson TheLesson;

// The lesson's keys. Forward is a remote's "next slide": Start while idle,
// Next while running.
enum class Command { Start, Next, Stop, Forward, Back };

// The command of a key: those of a Pascal IDE's debugger and of a presenter
// remote. Page Up and Page Down on the number pad are the same keys.
std::optional<Command> CommandFor(QKeyCombination key);

// The press a command makes in this state: Forward becomes Start or Next,
// and a command whose button is disabled makes none.
std::optional<Command> PressFor(Command command, const Lesson& lesson);
