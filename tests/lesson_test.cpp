// The walk-through on the lesson value alone, with no window and no
// dialog: each press, the failed steps, the step back and the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "lesson.h"
#include "numbers.h"

namespace {
std::string Text(const LessonState& l) {
  static const char* const roles[] = {"rest", "written", "read", "operand"};
  std::ostringstream out;
  out.precision(17);
  out << "StepNo " << l.StepNo << " Mass " << l.Mass << " Force " << l.Force << " | line " << l.litLine;
  const char* const names[] = {"g", "m", "F"};
  for (std::size_t i = 0; i < 3; ++i)
    out << " | " << names[i] << " '" << l.cells[i].text << "' " << roles[static_cast<int>(l.cells[i].role)];
  out << " | screen [";
  for (std::size_t i = 0; i < l.screen.size(); ++i) out << (i ? "/" : "") << l.screen[i];
  out << "] | start " << l.startEnabled << " next " << l.nextEnabled;
  return out.str();
}
}  // namespace

// How GoogleTest prints a lesson.
void PrintTo(const LessonState& l, std::ostream* out) { *out << Text(l); }
void PrintTo(const Lesson& l, std::ostream* out) { *out << Text(l); }

namespace {
using Lines = std::vector<std::string>;

const std::string kPrompt = "Введіть масу: ";
const std::string kForce = "Сила тяжіння: ";
const std::string kRestG = "   ?!", kStartM = "     ?!", kStopM = "   ?!", kRestF = "        ?!";

// What the lesson asked for, and how often.
struct Asked {
  int times = 0;
  std::string caption, prompt, defaultText;
};

// The learner's answer to the input dialog: the typed text after OK, the
// default text after Cancel.
struct Answer {
  std::string typed;
  bool cancel = false;
};

AskText Learner(Answer answer, Asked* asked) {
  return [answer, asked](const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    *asked = {asked->times + 1, caption, prompt, defaultText};
    return answer.cancel ? defaultText : answer.typed;
  };
}

// A lesson as a row of a table gives it.
Lesson Make(int stepNo, double mass, double force, int lit, Cell g, Cell m, Cell f, Lines screen, bool start,
            bool next) {
  Lesson l;
  l.StepNo = stepNo;
  l.Mass = mass;
  l.Force = force;
  l.litLine = lit;
  l.cells = {g, m, f};
  l.screen = std::move(screen);
  l.startEnabled = start;
  l.nextEnabled = next;
  return l;
}

constexpr Role Written = Role::Written, Read = Role::Read, Operand = Role::Operand;

// The error a press raised: its type and message; none when it succeeded.
struct Raised {
  std::string type, message;
  bool operator==(const Raised&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Raised& r) { return out << r.type << ": " << r.message; }
};

template <class Press>
std::optional<Raised> Raising(Press press) {
  try {
    press();
  } catch (const EConvertError& e) {
    return Raised{"EConvertError", e.Message()};
  } catch (const EOverflow& e) {
    return Raised{"EOverflow", e.Message()};
  }
  return std::nullopt;
}

void Press(Lesson& lesson, Command command, const AskText& ask) {
  switch (command) {
    case Command::Start: lesson.Start(); break;
    case Command::Next: lesson.Next(ask); break;
    case Command::Stop: lesson.Stop(); break;
    case Command::Back: lesson.Back(); break;
    case Command::Forward: FAIL() << "a press is Start or Next, never Forward"; break;
    case Command::Trace: break;  // the table beside the lesson, not the lesson
    case Command::Caption:
    case Command::Predict: break;  // switches, no press on the lesson
  }
}

// After a first run with the mass 10: Idle, then after Start and k Next
// presses with the mass 10, each with its history.
Lesson Reach(int k, const std::string& typed = "10") {
  Asked asked;
  Lesson l;
  const AskText ask = Learner({typed}, &asked);
  l.Start();
  for (int i = 0; i < 5; ++i) l.Next(ask);
  l.Stop();
  if (k >= 0) l.Start();
  for (int i = 0; i < k; ++i) l.Next(ask);
  return l;
}

class LessonTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalMark(u','); }

  // Idle (-1), or after Start and k Next presses, as Reach leaves them.
  static const Lesson& Reached(int k) {
    static const std::vector<Lesson> reached = [] {
      SetDecimalMark(u',');
      std::vector<Lesson> all;
      for (int i = -1; i <= 5; ++i) all.push_back(Reach(i));
      return all;
    }();
    return reached[k + 1];
  }
};

// The whole lesson with the mass 10, one row per press, from start-up.
TEST_F(LessonTest, LessonWithMassTen) {
  const Cell g{"9,81"}, m{"10"}, f{"98,1"};
  const Lines printed{kPrompt + "10", kForce + "98,1"};
  const struct {
    std::string after;
    Lesson expected;
  } rows[] = {
      {"start-up", Make(0, 0, 0, 0, {kRestG}, {kStartM}, {kRestF}, {}, true, false)},
      {"Start", Make(0, 0, 0, 0, {g.text, Written}, {kStartM}, {kRestF}, {}, false, true)},
      {"Next 1", Make(1, 0, 0, 5, g, {kStartM}, {kRestF}, {kPrompt}, false, true)},
      {"Next 2", Make(2, 10, 0, 6, g, {m.text, Written}, {kRestF}, {kPrompt + "10"}, false, true)},
      {"Next 3", Make(3, 10, 98.1, 7, {g.text, Read}, {m.text, Read}, {f.text, Written}, {kPrompt + "10"}, false, true)},
      {"Next 4", Make(4, 10, 98.1, 8, g, m, {f.text, Read}, printed, false, true)},
      {"Next 5", Make(5, 10, 98.1, 0, g, m, f, printed, false, false)},
      {"Stop", Make(0, 10, 98.1, 0, {kRestG}, {kStopM}, {kRestF}, {}, true, false)},
  };
  Lesson lesson;
  Asked asked;
  for (const auto& row : rows) {
    const int before = asked.times;
    if (row.after == "Start") lesson.Start();
    if (row.after.starts_with("Next")) lesson.Next(Learner({"10"}, &asked));
    if (row.after == "Stop") lesson.Stop();
    EXPECT_EQ(asked.times - before, row.after == "Next 2" ? 1 : 0) << row.after;
    EXPECT_EQ(lesson, row.expected) << row.after;
  }
  EXPECT_EQ(asked.caption, "Введіть число");
  EXPECT_EQ(asked.prompt, "Введіть масу");
  EXPECT_EQ(asked.defaultText, "");
}

// Typed mass to the m cell, the F cell and the screen's second line.
TEST_F(LessonTest, WholeSteps) {
  const struct {
    std::string typed, m, f, line;
  } rows[] = {
      {"5", "5", "49,05", "49,05"},
      {"0,05", "0,05", "0,4905", ",4905"},
      {"12,3456", "12,346", "121,11034", "121,11034"},
      {"0,4905", "0,49", "4,8118", "4,8118"},
      {"-3", "-3", "-29,43", "-29,43"},
      {"-2", "-2", "-19,62", "-19,62"},
      {"0", "0", "0", ""},
      {"0,0004", "0", "0,00392", ",00392"},
      {"1e20", "1E20", "9,81E20", "9,81E20"},
      {"1,23456", "1,235", "12,11103", "12,11103"},
      {"  7  ", "7", "68,67", "68,67"},
  };
  for (const auto& row : rows) {
    Asked asked;
    Lesson l;
    l.Start();
    for (int i = 0; i < 4; ++i) {
      l.Next(Learner({row.typed}, &asked));
      if (i == 1) {
        EXPECT_EQ(l.screen, Lines{kPrompt + row.m}) << row.typed;
      }
    }
    EXPECT_EQ(l.cells[Lesson::M].text, row.m) << row.typed;
    EXPECT_EQ(l.cells[Lesson::F].text, row.f) << row.typed;
    EXPECT_EQ(l.screen, (Lines{kPrompt + row.m, kForce + row.line})) << row.typed;
  }
}

// A failed input ends step 2 with line 6 lit and the mass, the m cell and
// the screen as they were; the next step computes with the mass of before.
TEST_F(LessonTest, FailedInput) {
  const struct {
    const char* name;
    std::string typed;
    bool cancel;
    Raised raised;
  } rows[] = {
      {"not a number", "abc", false, {"EConvertError", "'abc' is not a valid floating point value"}},
      {"other separator", "2.5", false, {"EConvertError", "'2.5' is not a valid floating point value"}},
      {"empty", "", false, {"EConvertError", "'' is not a valid floating point value"}},
      {"cancelled", "12", true, {"EConvertError", "'' is not a valid floating point value"}},
      {"too large for a double", "1e400", false, {"EOverflow", "Floating point overflow"}},
      // A typed NUL reaches the message whole.
      {"NUL inside", std::string("5\0x", 3), false,
       {"EConvertError", std::string("'5") + '\0' + "x' is not a valid floating point value"}},
  };
  for (const auto& row : rows) {
    for (const bool laterRun : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (laterRun ? ", later run" : ", first run"));
      // A later run comes after one that accepted 10 and computed 98,1.
      Lesson l = laterRun ? Reached(-1) : Lesson();
      Asked asked;
      l.Start();
      l.Next(Learner({row.typed, row.cancel}, &asked));
      Lesson expected = l;
      expected.StepNo = 2;
      expected.litLine = 6;
      const std::optional<Raised> raised = Raising([&] { l.Next(Learner({row.typed, row.cancel}, &asked)); });
      EXPECT_EQ(asked.times, 1);
      ASSERT_TRUE(raised) << "no error";
      EXPECT_EQ(*raised, row.raised);
      EXPECT_EQ(l, expected);
      EXPECT_EQ(l.cells[Lesson::M].text, laterRun ? kStopM : kStartM);

      EXPECT_FALSE(Raising([&] { l.Next(Learner({row.typed, row.cancel}, &asked)); }));
      EXPECT_EQ(l.litLine, 7);
      EXPECT_EQ(l.Force, laterRun ? 98.1 : 0.0);
      EXPECT_EQ(l.cells[Lesson::F].text, laterRun ? "98,1" : "0");
    }
  }
}

// The product overflows after the m cell has become the operand: line 7
// stays lit, F keeps its text and value, and step 4 prints that value.
TEST_F(LessonTest, ProductTooLarge) {
  for (const bool laterRun : {false, true}) {
    SCOPED_TRACE(laterRun ? "later run" : "first run");
    Lesson l = laterRun ? Reached(-1) : Lesson();
    Asked asked;
    const AskText ask = Learner({"1e308"}, &asked);
    l.Start();
    l.Next(ask);
    l.Next(ask);
    EXPECT_EQ(l.cells[Lesson::M].text, "1E308");
    Lesson expected = l;
    expected.StepNo = 3;
    expected.litLine = 7;
    expected.cells[Lesson::M].role = Operand;
    const std::optional<Raised> raised = Raising([&] { l.Next(ask); });
    ASSERT_TRUE(raised);
    EXPECT_EQ(*raised, (Raised{"EOverflow", "Floating point overflow"}));
    EXPECT_EQ(l, expected);

    EXPECT_FALSE(Raising([&] { l.Next(ask); }));
    EXPECT_EQ(l.litLine, 8);
    EXPECT_EQ(l.screen, (Lines{kPrompt + "1E308", kForce + (laterRun ? "98,1" : "")}));
    EXPECT_EQ(l.cells[Lesson::F].role, Read);
  }
}

TEST_F(LessonTest, StopBeforeAnyStart) {
  Lesson l;
  l.Stop();
  const Lesson stopped = Make(0, 0, 0, 0, {kRestG}, {kStopM}, {kRestF}, {}, true, false);
  EXPECT_EQ(l, stopped);
  l.Stop();  // Stop in Idle repeats the reset
  EXPECT_EQ(l, stopped);
}

// Once ended only Stop presses; after it Start lights g on an empty screen.
TEST_F(LessonTest, AfterTheEndOnlyStopWorks) {
  const Lesson& ended = Reached(5);
  EXPECT_FALSE(PressFor(Command::Start, ended));
  EXPECT_FALSE(PressFor(Command::Next, ended));
  EXPECT_FALSE(PressFor(Command::Forward, ended));
  EXPECT_EQ(PressFor(Command::Stop, ended), Command::Stop);
  Lesson l = ended;
  l.Stop();
  l.Start();
  EXPECT_EQ(l.cells[Lesson::G], (Cell{"9,81", Written}));
  EXPECT_TRUE(l.screen.empty());
}

// Start and Stop leave Mass and Force alone until steps 2 and 3 overwrite them.
TEST_F(LessonTest, SecondRunKeepsTheValuesUntilOverwritten) {
  Lesson l = Reached(-1);
  Asked asked;
  l.Start();
  l.Next(Learner({}, &asked));
  EXPECT_EQ(l.Mass, 10.0);
  EXPECT_EQ(l.Force, 98.1);
  l.Next(Learner({"2"}, &asked));
  EXPECT_EQ(l.Mass, 2.0);
  EXPECT_EQ(l.Force, 98.1);
  l.Next(Learner({}, &asked));
  EXPECT_EQ(l.Force, 19.62);
  EXPECT_EQ(l.cells[Lesson::F].text, "19,62");
}

// The mass is read and every number shown with the separator of the
// moment, any character it is; the fixed text of g keeps its comma.
TEST_F(LessonTest, SeparatorOfTheMoment) {
  const struct {
    char16_t mark;
    std::string typed, m, f;
  } rows[] = {
      {u'.', "2.5", "2.5", "24.525"},
      {u'\u066B', "2\u066B5", "2\u066B5", "24\u066B525"},  // the Arabic decimal separator, two bytes in UTF-8
      {u'\u2396', "2\u23965", "2\u23965", "24\u2396525"},  // three bytes
  };
  for (const auto& row : rows) {
    SetDecimalMark(row.mark);
    Lesson l;
    Asked asked;
    l.Start();
    l.Next(Learner({}, &asked));
    l.Next(Learner({row.typed}, &asked));
    EXPECT_EQ(l.cells[Lesson::M].text, row.m);
    l.Next(Learner({}, &asked));
    EXPECT_EQ(l.cells[Lesson::F].text, row.f);
    EXPECT_EQ(l.cells[Lesson::G].text, "9,81");
  }
  Lesson l = Reached(2);  // m read as 10 with a comma
  SetDecimalMark(u'.');
  Asked asked;
  l.Next(Learner({}, &asked));
  EXPECT_EQ(l.cells[Lesson::F].text, "98.1");
  EXPECT_EQ(l.cells[Lesson::M].text, "10");
}

// Text that is not UTF-8 is no number, and its bytes do not slip into one.
TEST_F(LessonTest, MalformedTextIsNoNumber) {
  for (const std::string& typed : {std::string("1\xC0"), std::string("\xE2\x80"), std::string("\xED\xA0\x80"),
                                  std::string("\xF4\x90\x80\x80"), std::string("\xC1\xB1")}) {
    Lesson l;
    Asked asked;
    l.Start();
    l.Next(Learner({}, &asked));
    const std::optional<Raised> raised = Raising([&] { l.Next(Learner({typed}, &asked)); });
    ASSERT_TRUE(raised) << typed;
    EXPECT_EQ(raised->type, "EConvertError");
    EXPECT_NE(raised->message.find("\uFFFD"), std::string::npos) << raised->message;
  }
}

// A run pressed forward, then stepped back press by press to before
// Start: each step back returns exactly to what was there before that
// press, asking for nothing; forward again, every press does as before,
// errors included.
TEST_F(LessonTest, StepBackFromEveryState) {
  const struct {
    const char* name;
    std::string typed;
    bool cancel;
    std::string error;  // the one error of the run, at step 2 or 3
  } rows[] = {
      {"mass 2", "2", false, ""},
      {"failed input", "abc", false, "'abc' is not a valid floating point value"},
      {"cancelled input", "7", true, "'' is not a valid floating point value"},
      {"too large a mass", "1e400", false, "Floating point overflow"},
      {"overflowing product", "1e308", false, "Floating point overflow"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    Lesson l = Reached(-1);  // Mass and Force have values of a run before
    Asked asked;
    const AskText ask = Learner({row.typed, row.cancel}, &asked);
    const auto goForward = [&](std::vector<Lesson>& states, Lines& errors) {
      states = {l};
      for (int press = 0; press <= 5; ++press) {
        const std::optional<Raised> raised = Raising([&] { press == 0 ? l.Start() : l.Next(ask); });
        if (raised) errors.push_back(raised->message);
        states.push_back(l);
      }
    };
    std::vector<Lesson> forward;
    Lines errors;
    goForward(forward, errors);
    EXPECT_EQ(errors, row.error.empty() ? Lines() : Lines{row.error});
    EXPECT_EQ(asked.times, 1);
    for (std::size_t i = forward.size(); i-- > 0;) {  // the last Back has nothing to undo
      l.Back();
      EXPECT_EQ(l, forward[i == 0 ? 0 : i - 1]) << "back from press " << i;
    }
    EXPECT_EQ(asked.times, 1);
    std::vector<Lesson> again;
    Lines errorsAgain;
    goForward(again, errorsAgain);
    EXPECT_EQ(again, forward);
    EXPECT_EQ(errorsAgain, errors);
    EXPECT_EQ(asked.times, 2);
  }
}

// Back over Start returns to before it, also to the start-up texts that Stop does not bring back.
TEST_F(LessonTest, StepBackToTheStartUp) {
  Lesson l;
  l.Back();  // nothing to undo yet
  EXPECT_EQ(l, Lesson());
  Asked asked;
  l.Start();
  l.Next(Learner({}, &asked));
  l.Back();
  l.Back();
  EXPECT_EQ(l, Lesson());
  EXPECT_EQ(l.cells[Lesson::M].text, kStartM);
}

// The history holds the state before each press of the run, and Stop ends
// it; a lesson's value does not include it.
TEST_F(LessonTest, HistoryIsTheRunAndStopEndsIt) {
  const Lesson& running = Reached(3);
  ASSERT_EQ(running.History().size(), 4u);
  for (int k = 0; k < 4; ++k)
    EXPECT_EQ(running.History()[k], static_cast<const LessonState&>(Reached(k - 1))) << "before press " << k;
  Lesson l = running;
  l.Stop();
  EXPECT_TRUE(l.History().empty());
  const Lesson idle = l;
  l.Back();
  EXPECT_EQ(l, idle);
  Lesson started;
  started.Start();
  Lesson backAndForth;
  backAndForth.Start();
  Asked asked;
  backAndForth.Next(Learner({}, &asked));
  backAndForth.Back();
  EXPECT_EQ(backAndForth, started);
}

constexpr Keystroke Plain(Key key) { return {key}; }
constexpr Keystroke Ctrl(Key key) { return {key, true}; }
constexpr Keystroke Shift(Key key) { return {key, false, true}; }
constexpr Keystroke Alt(Key key) { return {key, false, false, true}; }

// Each key does what a click on its button does from the same state, and
// nothing where that button is disabled. States are Idle (-1) and after
// Start and k Next presses; Back goes one press back.
TEST_F(LessonTest, KeysDoWhatTheirButtonDoes) {
  const struct {
    const char* name;
    Keystroke key;
    int from, to;
  } rows[] = {
      {"F9 starts", Plain(Key::F9), -1, 0},
      {"F9 while running", Plain(Key::F9), 1, 1},
      {"Ctrl+F9 starts", Ctrl(Key::F9), -1, 0},
      {"F5 starts", Plain(Key::F5), -1, 0},
      {"F5 once ended", Plain(Key::F5), 5, 5},
      {"F7 steps", Plain(Key::F7), 0, 1},
      {"F7 while idle", Plain(Key::F7), -1, -1},
      {"F8 steps into the input", Plain(Key::F8), 1, 2},
      {"F8 ends the program", Plain(Key::F8), 4, 5},
      {"F8 once ended", Plain(Key::F8), 5, 5},
      {"Ctrl+F2 stops", Ctrl(Key::F2), 3, -1},
      {"Escape stops", Plain(Key::Escape), 2, -1},
      {"Escape once ended", Plain(Key::Escape), 5, -1},
      {"Escape while idle", Plain(Key::Escape), -1, -1},
      {"Page Down starts", Plain(Key::PageDown), -1, 0},
      {"Page Down steps", Plain(Key::PageDown), 0, 1},
      {"Page Down into the input", Plain(Key::PageDown), 1, 2},
      {"Page Down ends the program", Plain(Key::PageDown), 4, 5},
      {"Page Down once ended", Plain(Key::PageDown), 5, 5},
      {"Page Up", Plain(Key::PageUp), 3, 2},
      {"Page Up over Start", Plain(Key::PageUp), 0, -1},
      {"Page Up after Stop", Plain(Key::PageUp), -1, -1},
      {"Shift+F8 over the input", Shift(Key::F8), 2, 1},
      {"Shift+F8 from the end", Shift(Key::F8), 5, 4},
      {"Shift+F9 is no key", Shift(Key::F9), -1, -1},
      {"Ctrl+F7 is no key", Ctrl(Key::F7), 0, 0},
      {"Alt+F9 is no key", Alt(Key::F9), -1, -1},
      {"Ctrl+Escape is no key", Ctrl(Key::Escape), 2, 2},
      {"F2 alone is no key", Plain(Key::F2), 3, 3},
      {"F4 leaves the lesson as it is", Plain(Key::F4), 3, 3},
      {"F3 switches, the lesson stays", Plain(Key::F3), 2, 2},
      {"F6 switches, the lesson stays", Plain(Key::F6), 3, 3},
  };
  for (const auto& row : rows) {
    Lesson l = Reached(row.from);
    Asked asked;
    if (const std::optional<Command> command = CommandFor(row.key)) {
      if (const std::optional<Command> press = PressFor(*command, l)) Press(l, *press, Learner({"10"}, &asked));
    }
    EXPECT_EQ(asked.times, row.from == 1 && row.to == 2 ? 1 : 0) << row.name;
    EXPECT_EQ(l, Reached(row.to)) << row.name;
  }
}

// The keys' commands, whatever the state, and their names as a tooltip lists them.
TEST_F(LessonTest, CommandsOfTheKeys) {
  const struct {
    Keystroke key;
    std::optional<Command> command;
  } rows[] = {
      {Plain(Key::F9), Command::Start},       {Ctrl(Key::F9), Command::Start},
      {Plain(Key::F5), Command::Start},       {Plain(Key::F7), Command::Next},
      {Plain(Key::F8), Command::Next},        {Ctrl(Key::F2), Command::Stop},
      {Plain(Key::Escape), Command::Stop},    {Plain(Key::PageDown), Command::Forward},
      {Plain(Key::PageUp), Command::Back},    {Shift(Key::F8), Command::Back},
      {Plain(Key::F4), Command::Trace},       {Ctrl(Key::F4), std::nullopt},
      {Plain(Key::F2), std::nullopt},         {Shift(Key::F7), std::nullopt},
      {Ctrl(Key::F8), std::nullopt},          {{Key::F8, true, true}, std::nullopt},
      {{Key::F9, true, false, true}, std::nullopt},
      {Plain(Key::F3), Command::Caption},     {Plain(Key::F6), Command::Predict},
      {Ctrl(Key::F3), std::nullopt},          {Shift(Key::F6), std::nullopt},
  };
  for (const auto& row : rows)
    EXPECT_EQ(CommandFor(row.key), row.command) << static_cast<int>(row.key.key) << row.key.ctrl << row.key.shift;

  EXPECT_EQ(KeyNames(Command::Start), "F9, Ctrl+F9, F5 або Page Down");
  EXPECT_EQ(KeyNames(Command::Next), "F7, F8 або Page Down");
  EXPECT_EQ(KeyNames(Command::Back), "Page Up або Shift+F8");
  EXPECT_EQ(KeyNames(Command::Stop), "Ctrl+F2 або Esc");
  EXPECT_EQ(KeyNames(Command::Trace), "F4");
  EXPECT_EQ(KeyNames(Command::Caption), "F3");
  EXPECT_EQ(KeyNames(Command::Predict), "F6");
  EXPECT_EQ(PressFor(Command::Caption, Lesson()), Command::Caption);
  EXPECT_EQ(PressFor(Command::Predict, Reached(5)), Command::Predict);
}
}  // namespace
