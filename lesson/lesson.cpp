/*
 * Moves the lesson from state to state and maps keystrokes to its commands. Start and Next save
 * the current LessonState and an empty error text before changing anything, so the two vectors
 * stay equally long and Back can drop the last entry of both. Next leaves the statement itself to
 * Step, which picks its action by StepNo. The key functions read one shared table, and PressFor
 * checks a command against the button flags; Start and Next do not check them.
 */
#include "lesson.h"

#include <utility>

#include "numbers.h"

Lesson TheLesson;

namespace {
// The number library speaks UTF-16; the lesson speaks UTF-8.
std::string Format(std::u16string_view pattern, double value) { return ToUtf8(FormatByPattern(pattern, value)); }

// Either conversion can throw, for text that is no number or a value beyond double; Mass then
// keeps its old value.
double ReadMass(const std::string& text) { return StoreDouble(TextToNumber(FromUtf8(text))); }

const std::string kPrompt = "Введіть масу: ";

void SetRoles(std::array<Cell, 3>& cells, Role g, Role m, Role f) {
  cells[Lesson::G].role = g;
  cells[Lesson::M].role = m;
  cells[Lesson::F].role = f;
}
}  // namespace

void Lesson::Back() {
  if (history_.empty()) return;
  // Only the base part is assigned, so the history itself survives and can be popped next.
  static_cast<LessonState&>(*this) = std::move(history_.back());
  history_.pop_back();
  errors_.pop_back();
}

void Lesson::Start() {
  // Copies just the LessonState part, so saved states never nest their own history.
  history_.push_back(*this);
  errors_.emplace_back();
  StepNo = 0;
  startEnabled = false;
  nextEnabled = true;
  // A fixed text with a comma, whatever the decimal separator.
  cells[G] = {"9,81", Role::Written};
}

void Lesson::Next(const AskText& ask) {
  history_.push_back(*this);
  errors_.emplace_back();
  // The error stays with the press that raised it, for the trace table.
  try {
    Step(ask);
  } catch (const NumberError& error) {
    errors_.back() = error.Message();
    throw;
  } catch (const std::exception& error) {
    errors_.back() = error.what();
    // Rethrows the same exception object, so the caller still sees its original type.
    throw;
  }
}

void Lesson::Step(const AskText& ask) {
  // Advances before anything can throw: after a failed input in step 2, the next press runs step 3
  // with the old Mass.
  StepNo = StepNo + 1;
  if (StepNo == 1) {
    litLine = 5;
    cells[G].role = Role::Rest;
    screen.push_back(kPrompt);
  }
  if (StepNo == 2) {
    litLine = 6;
    Mass = ReadMass(ask("Введіть число", "Введіть масу", std::string()));
    cells[M] = {Format(u"0.###", Mass), Role::Written};
    // The echo is the cell's rounded value, not the typed text, as a console would show it.
    screen = {kPrompt + cells[M].text};
  }
  if (StepNo == 3) {
    litLine = 7;
    // Set before the product, so the m cell stays marked if the store overflows.
    cells[M].role = Role::Operand;
    Force = StoreDouble(GravityConst * Extended(Mass));
    cells[F].text = Format(u"0.#####", Force);
    SetRoles(cells, Role::Read, Role::Read, Role::Written);
  }
  if (StepNo == 4) {
    litLine = 8;
    // This pattern has no leading zero: a Force of 0.5 prints as .5 here but 0.5 in the cell, and
    // zero prints no digits.
    screen.push_back("Сила тяжіння: " + Format(u"#.#####", Force));
    SetRoles(cells, Role::Rest, Role::Rest, Role::Read);
  }
  if (StepNo == 5) {
    litLine = 0;
    nextEnabled = false;
    SetRoles(cells, Role::Rest, Role::Rest, Role::Rest);
  }
}

// The fresh cells also take the default role, Rest.
void Lesson::Stop() {
  history_.clear();
  errors_.clear();
  StepNo = 0;
  startEnabled = true;
  nextEnabled = false;
  litLine = 0;
  // The m cell gets three blanks, not the five of its start-up text.
  cells = {Cell{"   ?!"}, Cell{"   ?!"}, Cell{"        ?!"}};
  screen.clear();
}

namespace {
constexpr KeyBinding kKeys[] = {
    {{Key::F9}, Command::Start, "F9"},
    {{Key::F9, true}, Command::Start, "Ctrl+F9"},
    {{Key::F5}, Command::Start, "F5"},
    {{Key::F7}, Command::Next, "F7"},
    {{Key::F8}, Command::Next, "F8"},
    {{Key::F2, true}, Command::Stop, "Ctrl+F2"},
    {{Key::Escape}, Command::Stop, "Esc"},
    {{Key::PageDown}, Command::Forward, "Page Down"},
    {{Key::PageUp}, Command::Back, "Page Up"},
    {{Key::F8, false, true}, Command::Back, "Shift+F8"},
    {{Key::F4}, Command::Trace, "F4"},
    {{Key::F3}, Command::Caption, "F3"},
    {{Key::F6}, Command::Predict, "F6"},
};
}  // namespace

std::span<const KeyBinding> KeyBindings() { return kKeys; }

std::optional<Command> CommandFor(const Keystroke& stroke) {
  for (const KeyBinding& row : kKeys)
    if (row.stroke == stroke) return row.command;
  return std::nullopt;
}

std::string KeyNames(Command command) {
  std::vector<std::string_view> names;
  for (const KeyBinding& row : kKeys) {
    // Next, for example, yields "F7, F8 або Page Down".
    const bool forward = row.command == Command::Forward && (command == Command::Start || command == Command::Next);
    if (row.command == command || forward) names.push_back(row.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += i + 1 == names.size() ? " або " : ", ";
    text += names[i];
  }
  return text;
}

std::optional<Command> PressFor(Command command, const LessonState& lesson) {
  switch (command) {
    case Command::Start:
      if (lesson.startEnabled) return Command::Start;
      break;
    case Command::Next:
      if (lesson.nextEnabled) return Command::Next;
      break;
    case Command::Forward:
      // Recurses once, so the button check still applies: after the fifth step both buttons are
      // disabled and Forward makes no press.
      return PressFor(lesson.startEnabled ? Command::Start : Command::Next, lesson);
    case Command::Stop:
    case Command::Back:
    case Command::Trace:
    case Command::Caption:
    case Command::Predict:
      return command;
  }
  return std::nullopt;
}
