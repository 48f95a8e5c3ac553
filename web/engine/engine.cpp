// The lesson for the page: its state, presses, keys and announcements bound
// to JavaScript with embind (web/ENGINE-API.md). One lesson per page, as one
// per process in the window.
//
// The window's Next asks for the mass in the middle of the step; the page's
// dialog answers only later. So press("next") runs the step up to the
// question, puts the lesson back as it was and hands the question out;
// answer(text) then makes the whole step with that answer. The step is a
// pure function of the lesson and the answer, so the two runs agree.
#include <emscripten/bind.h>
#include <emscripten/val.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "announcement.h"
#include "lesson.h"
#include "numbers.h"

using emscripten::val;

namespace {

// What the step asked, thrown out of Next by the page's stand-in for the
// dialog. Not an exception of the library's: nothing else catches it.
struct Question {
  std::string caption, prompt, defaultText;
};

std::optional<Question> pending;  // press("next") asked; answer() is due
std::vector<std::string> listing;  // listing[n]: the text of line n

struct CommandName {
  Command command;
  const char* name;
};
constexpr CommandName kCommands[] = {{Command::Start, "start"},
                                     {Command::Next, "next"},
                                     {Command::Stop, "stop"},
                                     {Command::Forward, "forward"},
                                     {Command::Back, "back"}};

const char* Name(Command command) {
  for (const CommandName& c : kCommands)
    if (c.command == command) return c.name;
  return "";
}

std::optional<Command> CommandNamed(const std::string& name) {
  for (const CommandName& c : kCommands)
    if (name == c.name) return c.command;
  return std::nullopt;
}

// KeyboardEvent.key's names of the lesson's keys.
struct KeyName {
  Key key;
  const char* name;
};
constexpr KeyName kKeys[] = {{Key::F2, "F2"},         {Key::F5, "F5"},         {Key::F7, "F7"},
                             {Key::F8, "F8"},         {Key::F9, "F9"},         {Key::Escape, "Escape"},
                             {Key::PageUp, "PageUp"}, {Key::PageDown, "PageDown"}};

const char* RoleName(Role role) {
  switch (role) {
    case Role::Written: return "written";
    case Role::Read: return "read";
    case Role::Operand: return "operand";
    case Role::Rest: break;
  }
  return "rest";
}

val StateOf(const LessonState& lesson, std::size_t backSteps) {
  val cells = val::array();
  for (const Cell& cell : lesson.cells) {
    val c = val::object();
    c.set("text", cell.text);
    c.set("role", RoleName(cell.role));
    cells.call<void>("push", c);
  }
  val screen = val::array();
  for (const std::string& line : lesson.screen) screen.call<void>("push", line);
  val state = val::object();
  state.set("stepNo", lesson.StepNo);
  state.set("litLine", lesson.litLine);
  state.set("cells", cells);
  state.set("screen", screen);
  state.set("startEnabled", lesson.startEnabled);
  state.set("nextEnabled", lesson.nextEnabled);
  state.set("backSteps", static_cast<double>(backSteps));
  return state;
}

val State() { return StateOf(TheLesson, TheLesson.History().size()); }

// The error box's message, as the window's shell words it.
std::string ErrorMessage() {
  try {
    throw;
  } catch (const NumberError& error) {
    return error.Message();
  } catch (const std::exception& error) {
    return error.what();
  } catch (...) {
    return "Unknown error";
  }
}

val Result(std::optional<Command> pressed) {
  val result = val::object();
  result.set("pressed", pressed ? val(Name(*pressed)) : val::null());
  result.set("ask", val::null());
  result.set("error", val::null());
  result.set("announcement", std::string());
  result.set("state", State());
  return result;
}

// Makes the press on the lesson; the dialog's stand-in gives `answer`, or
// without one leaves the step at its question.
val Make(Command press, const std::optional<std::string>& answer) {
  const Lesson before = TheLesson;
  const AskText ask = [&answer](const std::string& caption, const std::string& prompt,
                                const std::string& defaultText) -> std::string {
    if (answer) return *answer;
    throw Question{caption, prompt, defaultText};
  };
  std::optional<std::string> error;
  try {
    switch (press) {
      case Command::Start: TheLesson.Start(); break;
      case Command::Next: TheLesson.Next(ask); break;
      case Command::Stop: TheLesson.Stop(); break;
      case Command::Back: TheLesson.Back(); break;
      case Command::Forward: break;  // PressFor made it Start or Next
      case Command::Trace:    // the window's trace table; the page has none
      case Command::Caption:  // and neither of the window's switches
      case Command::Predict: break;
    }
  } catch (Question& question) {
    // The lesson as the window shows it under its dialog, then as it was.
    val shown = StateOf(TheLesson, TheLesson.History().size());
    TheLesson = before;
    val asked = val::object();
    asked.set("caption", question.caption);
    asked.set("prompt", question.prompt);
    asked.set("defaultText", question.defaultText);
    pending = std::move(question);
    val result = Result(press);
    result.set("ask", asked);
    result.set("state", shown);
    return result;
  } catch (...) {
    error = ErrorMessage();
  }
  val result = Result(press);
  if (error) {
    // The error box is what a screen reader reads, as in the window.
    result.set("error", *error);
    return result;
  }
  const ListingLine line = [](int number) {
    return number >= 0 && static_cast<std::size_t>(number) < listing.size() ? listing[number] : std::string();
  };
  result.set("announcement", Announcement(press, before, TheLesson, line));
  return result;
}

val Press(const std::string& name) {
  pending.reset();
  const std::optional<Command> command = CommandNamed(name);
  if (!command) val::global("Error").new_(val("Unknown command: " + name)).throw_();
  const std::optional<Command> press = PressFor(*command, TheLesson);
  if (!press) return Result(std::nullopt);
  return Make(*press, std::nullopt);
}

val Answer(const std::string& text) {
  if (!pending) val::global("Error").new_(val("No question is waiting for an answer")).throw_();
  pending.reset();
  return Make(Command::Next, text);
}

val CommandForKey(const std::string& key, bool ctrl, bool shift, bool other) {
  for (const KeyName& k : kKeys) {
    if (key != k.name) continue;
    const std::optional<Command> command = CommandFor(Keystroke{k.key, ctrl, shift, other});
    return command ? val(Name(*command)) : val::null();
  }
  return val::null();
}

std::string KeyNamesOf(const std::string& name) {
  const std::optional<Command> command = CommandNamed(name);
  if (!command) val::global("Error").new_(val("Unknown command: " + name)).throw_();
  return KeyNames(*command);
}

val Bindings() {
  val rows = val::array();
  for (const KeyBinding& binding : KeyBindings()) {
    if (!*Name(binding.command)) continue;  // the window's own, as the trace table's key and the switches'
    val row = val::object();
    for (const KeyName& k : kKeys)
      if (k.key == binding.stroke.key) row.set("key", k.name);
    row.set("ctrl", binding.stroke.ctrl);
    row.set("shift", binding.stroke.shift);
    row.set("command", Name(binding.command));
    row.set("name", std::string(binding.name));
    rows.call<void>("push", row);
  }
  return rows;
}

void SetListing(const val& lines) {
  listing.clear();
  const auto size = lines["length"].as<unsigned>();
  for (unsigned i = 0; i < size; ++i) {
    const val line = lines[i];
    listing.push_back(line.isString() ? line.as<std::string>() : std::string());
  }
}

void SetMark(const std::string& mark) {
  const std::u16string units = FromUtf8(mark);
  if (units.size() != 1) val::global("Error").new_(val("The decimal mark is one character: " + mark)).throw_();
  SetDecimalMark(units[0]);
}

std::string Mark() { return ToUtf8(std::u16string(1, DecimalMark())); }

}  // namespace

// Every press's code once, before the page's first press: the browser
// compiles a wasm function at its first call, which made the first press of
// each kind (and the first question, error and answer) miss its frame. The
// lesson is then new again.
int main() {
  for (const char* command : {"start", "next", "next", "back", "next", "stop"}) Press(command);
  Press("start");
  Press("next");
  Press("next");
  Answer("abc");
  Press("back");
  Press("next");
  Answer("10");
  for (int i = 0; i < 4; ++i) Press("forward");
  Press("back");
  Press("stop");
  TheLesson = Lesson();
  pending.reset();
  return 0;
}

EMSCRIPTEN_BINDINGS(gravity) {
  emscripten::function("state", &State);
  emscripten::function("press", &Press);
  emscripten::function("answer", &Answer);
  emscripten::function("commandForKey", &CommandForKey);
  emscripten::function("keyNames", &KeyNamesOf);
  emscripten::function("keyBindings", &Bindings);
  emscripten::function("setListing", &SetListing);
  emscripten::function("setDecimalMark", &SetMark);
  emscripten::function("decimalMark", &Mark);
}
