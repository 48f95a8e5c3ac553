// The walk-through of the sample program as a value: what every press
// changes, kept apart from any window that shows it. Start loads g, each
// Next executes one statement of lines 5 to 8 and a fifth ends the program,
// Stop resets, Back undoes the last Start or Next of the run. Standard C++
// only: the Qt window and the web page render the same lesson. Texts are
// UTF-8.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// What a memory cell shows of the statement being executed.
enum class Role {
  Rest,     // untouched by the statement
  Written,  // the statement writes it
  Read,     // the statement reads it
  Operand,  // the m cell as the product begins: read, shown apart until F is written
};

struct Cell {
  std::string text;
  Role role = Role::Rest;
  bool operator==(const Cell&) const = default;
};

// Asks the learner for a text, as the input dialog does: the caption, the
// prompt and the text the field starts with. Returns what was entered.
using AskText =
    std::function<std::string(const std::string& caption, const std::string& prompt, const std::string& defaultText)>;

// What the lesson holds and shows at one moment: the walk-through's
// variables, the lit line, the cells, the screen and the buttons.
struct LessonState {
  // cells[G], cells[M], cells[F]: the g, m and F cells.
  enum Variable : std::size_t { G, M, F };

  // The walk-through's variables, all zero at start-up. Start and Stop
  // never reset Mass or Force: only steps 2 and 3 write them.
  int StepNo = 0;     // Next presses since the last Start or Stop
  double Mass = 0;    // m; written only by a successful input step
  double Force = 0;   // F; written only by a successful product step

  int litLine = 0;  // the executing line of the listing, 5 to 8; 0 for none
  std::array<Cell, 3> cells{Cell{"   ?!"}, Cell{"     ?!"}, Cell{"        ?!"}};
  std::vector<std::string> screen;  // the lines the program has printed
  bool startEnabled = true;
  bool nextEnabled = false;

  bool operator==(const LessonState&) const = default;
};

// The lesson: its state and the presses, with the states of the run that
// Back returns to.
class Lesson : public LessonState {
 public:
  // The presses, as their buttons' handlers make them. Errors are not
  // caught: they end the step where they arise, and what was done before
  // stays done. Start and Next first remember the lesson as it was, so that
  // Back returns to it without asking or computing again; Stop forgets.
  void Start();
  void Next(const AskText& ask);
  void Stop();
  void Back();

  // The states before each Start or Next of the run, oldest first.
  const std::vector<LessonState>& History() const { return history_; }
  // The error's words of each of those presses, in the same order: empty
  // for a press that succeeded, else the message its error box shows.
  const std::vector<std::string>& Errors() const { return errors_; }

  // Equal when they hold and show the same; how each got there (the steps
  // Back could undo) is not part of the value.
  bool operator==(const Lesson& other) const {
    return static_cast<const LessonState&>(*this) == static_cast<const LessonState&>(other);
  }

 private:
  // Next's statement, once the press is remembered.
  void Step(const AskText& ask);

  std::vector<LessonState> history_;
  std::vector<std::string> errors_;
};

// The one lesson of the process: it lives outside the window, as long as the process.
extern Lesson TheLesson;

// The lesson's commands. Forward is a remote's "next slide": Start while
// idle, Next while running. Trace opens or closes the trace table; Caption
// and Predict switch the caption strip and predict mode on and off.
enum class Command { Start, Next, Stop, Forward, Back, Trace, Caption, Predict };

// The keys the lesson knows, whatever the toolkit calls them.
enum class Key { F2, F3, F4, F5, F6, F7, F8, F9, Escape, PageUp, PageDown };

// A key with the modifiers held; `other` is any modifier but Ctrl and Shift
// (Alt, the logo key). The number pad's Page Up and Page Down are the same keys.
struct Keystroke {
  Key key;
  bool ctrl = false;
  bool shift = false;
  bool other = false;
  bool operator==(const Keystroke&) const = default;
};

// The keys' table: those of a Pascal IDE's debugger and of a presenter
// remote, each with the name its button's tooltip gives it.
struct KeyBinding {
  Keystroke stroke;
  Command command;
  std::string_view name;
};
std::span<const KeyBinding> KeyBindings();

// The command of a keystroke, if it has one.
std::optional<Command> CommandFor(const Keystroke& stroke);

// The names of the keys that make a command's press, in the table's order,
// as a tooltip lists them: "F9, Ctrl+F9, F5 або Page Down". Forward's keys
// count for Start and for Next.
std::string KeyNames(Command command);

// The press a command makes in this state: Forward becomes Start or Next,
// and a command whose button is disabled makes none. A switch always works.
std::optional<Command> PressFor(Command command, const LessonState& lesson);
