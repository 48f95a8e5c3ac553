// Predict mode on the lesson alone: every question of every step, in its
// order, for the masses 10, 0, a subnormal and the largest double (and one
// the input cannot read), their right and wrong answers, the verdicts'
// words, the cells chosen by clicks, the count of a run, and that asking
// changes nothing of the step it asks about.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "announcement.h"
#include "lesson.h"
#include "listing.h"
#include "numbers.h"
#include "prediction.h"

namespace {
using Kind = Question::Kind;
using Roles = std::array<Role, 3>;
constexpr Role R = Role::Rest, Rd = Role::Read, W = Role::Written, Both = Role::Operand;
using S = std::string;

// One question and answers to it.
struct Asked {
  Kind kind;
  std::string text;
  std::vector<Answer> right, wrong;
};
using StepQuestions = std::vector<Asked>;

const S kLineQuestion = "Передбач: який рядок виконається наступним?";

Asked LineAsked(int line, std::vector<Answer> wrong) { return {Kind::Line, kLineQuestion, {line}, std::move(wrong)}; }
Asked CellsAsked(int line, Roles right, std::vector<Answer> wrong) {
  return {Kind::Cells, "Передбач: які комірки рядок " + std::to_string(line) + " прочитає, а які запише?", {right},
          std::move(wrong)};
}
Asked MAsked(std::vector<Answer> right, std::vector<Answer> wrong) {
  return {Kind::Value, "Передбач: яке значення отримає m у рядку 6?", std::move(right), std::move(wrong)};
}
Asked FAsked(std::vector<Answer> right, std::vector<Answer> wrong) {
  return {Kind::Value, "Передбач: яке значення отримає F у рядку 7?", std::move(right), std::move(wrong)};
}

// The questions of a run whose steps all succeed, given those of the values.
std::vector<StepQuestions> Run(const Asked& m, const Asked& f) {
  return {
      {LineAsked(5, {6, 1, 9, S("5"), Roles{}})},
      {LineAsked(6, {5, 7}), CellsAsked(6, {R, W, R}, {Roles{R, Rd, R}, Roles{R, Both, R}, Roles{}, 6, S("m")}), m},
      {LineAsked(7, {8, 6}),
       CellsAsked(7, {Rd, Rd, W}, {Roles{R, Rd, W}, Roles{Rd, W, W}, Roles{Rd, Rd, Rd}, Roles{Rd, Both, W}}), f},
      {LineAsked(8, {7, 9}), CellsAsked(8, {R, R, Rd}, {Roles{R, R, W}, Roles{Rd, Rd, W}, Roles{}, 8})},
      {LineAsked(9, {8, 0, 1})},
  };
}

struct MassRun {
  const char* mass;
  char16_t mark;
  std::vector<StepQuestions> steps;  // fewer than five: the last one fails once asked
};

const std::vector<MassRun>& Runs() {
  static const std::vector<MassRun> runs = [] {
    std::vector<MassRun> r;
    r.push_back({"10", u',',
                 Run(MAsked({S("10"), S("10,000"), S(" 1E1 ")}, {S("10,001"), S("10.0"), S("abc"), S(), 10}),
                     FAsked({S("98,1"), S("98,10"), S("+98,100000")},
                            {S("98.1"), S("98"), S("981"), S("98,11"), S("1E999")}))});
    r.push_back({"10", u'.',
                 Run(MAsked({S("10"), S("10.0")}, {S("10,0")}), FAsked({S("98.1"), S("98.10")}, {S("98,1")}))});
    r.push_back({"0", u',',
                 Run(MAsked({S("0"), S("-0"), S("0,000")}, {S("0,001"), S("1")}),
                     FAsked({S("0"), S("0,0")}, {S("9,81")}))});
    // The smallest subnormal: m shows 0 and holds 2^-1074, F ten of them.
    r.push_back({"4,9E-324", u',',
                 Run(MAsked({S("0"), S("4,9E-324"), S("5E-324")}, {S("1E-323"), S("0,001")}),
                     FAsked({S("0"), S("4,94E-323"), S("4,9E-323")}, {S("4,9E-324"), S("1E-322")}))});
    // The largest double: m shows it rounded; F overflows, so line 7 asks
    // its line alone, and the press after fails.
    std::vector<StepQuestions> largest =
        Run(MAsked({S("1,79769313486232E308"), S("1,7976931348623157E308")},
                   {S("1,8E308"), S("1,7976931348623156E308"), S("1,79769313486231E308")}),
            {});
    largest.resize(3);
    largest[2].resize(1);
    r.push_back({"1,7976931348623157E308", u',', largest});
    // A text the input cannot read: line 6 asks its line and its cells; the
    // press that would ask m's value asks for the mass and fails.
    std::vector<StepQuestions> unread = Run({}, {});
    unread.resize(2);
    unread[1].resize(2);
    r.push_back({"abc", u',', unread});
    return r;
  }();
  return runs;
}

std::string Shown(const Answer& answer) {
  if (const int* line = std::get_if<int>(&answer)) return std::to_string(*line);
  if (const S* text = std::get_if<S>(&answer)) return "\"" + *text + "\"";
  std::string roles;
  for (Role role : std::get<Roles>(answer)) roles += "-rwo"[static_cast<int>(role)];
  return roles;
}

class PredictTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDecimalMark(u','); }
};

// Each step's questions in their order and the answers to each; once they
// are asked, the step that follows is the one a plain Next makes, the input
// asked once, by m's value question.
TEST_F(PredictTest, EveryQuestionAndItsAnswers) {
  for (const MassRun& run : Runs()) {
    SetDecimalMark(run.mark);
    Lesson lesson, plain;
    lesson.Start();
    plain.Start();
    Prediction prediction;
    int asked = 0;
    const AskText typed = [&](const S&, const S&, const S&) {
      ++asked;
      return S(run.mass);
    };
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
      const std::string step = std::string(run.mass) + " step " + std::to_string(i + 1);
      for (std::size_t k = 0; k < run.steps[i].size(); ++k) {
        const Asked& expected = run.steps[i][k];
        const std::string where = step + " question " + std::to_string(k + 1);
        asked = 0;
        const Question* q = prediction.Ask(lesson, typed, Listing);
        ASSERT_NE(q, nullptr) << where;
        EXPECT_EQ(asked, expected.text.find(" m у рядку 6") != S::npos ? 1 : 0) << where << ": the input asked";
        EXPECT_EQ(q->kind, expected.kind) << where;
        EXPECT_EQ(q->text, expected.text) << where;
        EXPECT_EQ(lesson, plain) << where << ": asking changed the lesson";
        for (const bool right : {true, false})
          for (const Answer& answer : right ? expected.right : expected.wrong) {
            Prediction once = prediction;
            const Verdict verdict = once.Judge(answer);
            EXPECT_EQ(verdict.right, right) << where << " answer " << Shown(answer);
            EXPECT_TRUE(verdict.words.starts_with(right ? "Правильно" : "Неправильно. ")) << where;
            EXPECT_EQ(once.Answers(), prediction.Answers() + 1) << where;
            EXPECT_EQ(once.Right(), prediction.Right() + (right ? 1 : 0)) << where;
          }
      }
      asked = 0;
      const bool fails = i + 1 == run.steps.size() && run.steps.size() < 5;
      // A failing input is asked for once more here, and fails there.
      EXPECT_EQ(prediction.Ask(lesson, typed, Listing), nullptr) << step << ": no question left";
      EXPECT_EQ(asked, fails && i == 1 ? 1 : 0) << step;
      EXPECT_EQ(prediction.Questions(), [&] {
        int n = 0;
        for (std::size_t s = 0; s <= i; ++s) n += static_cast<int>(run.steps[s].size());
        return n;
      }()) << step;
      int replayed = 0;
      const AskText input = prediction.Input();
      const AskText replay = [&](const S& c, const S& p, const S& d) {
        ++replayed;
        return input(c, p, d);
      };
      int plainAsked = 0;
      const AskText plainTyped = [&](const S&, const S&, const S&) {
        ++plainAsked;
        return S(run.mass);
      };
      if (fails) {
        EXPECT_ANY_THROW(lesson.Next(replay)) << step;
        EXPECT_ANY_THROW(plain.Next(plainTyped)) << step;
      } else {
        lesson.Next(replay);
        plain.Next(plainTyped);
        prediction.Reveal(lesson);
      }
      EXPECT_EQ(replayed, plainAsked) << step;
      EXPECT_EQ(lesson, plain) << step;
      // A failed step's error names what the learner typed, as a plain Next's does.
      EXPECT_EQ(lesson.Errors(), plain.Errors()) << step;
    }
  }
}

// A wrong answer is told what the step does, as far as the question goes,
// in the caption's words, and why; a value that is no number, or one too
// large, says so first. A right one is told so. Only the first answer counts.
TEST_F(PredictTest, TheVerdictsWords) {
  SetDecimalMark(u',');
  const AskText ten = [](const S&, const S&, const S&) { return S("10"); };
  const S readM = "ReadLn(m) записує в m введене число, а комірка показує його щонайбільше з трьома знаками після коми";
  const S product = "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми";
  const struct {
    int step, question;  // 1 to 5, and its question 1 to 3
    Answer answer;
    S words;
  } rows[] = {
      {1, 1, 5, "Правильно"},
      {1, 1, 6,
       "Неправильно. Рядок 5: Write('Введіть масу: '); Програма лінійна: після begin рядки виконуються по черзі, "
       "згори вниз"},
      {2, 1, 7, "Неправильно. Рядок 6: ReadLn(m); Програма лінійна: рядки виконуються по черзі, і після рядка 5 іде рядок 6"},
      {2, 2, Roles{R, Rd, R},
       "Неправильно. Рядок 6: m запис. ReadLn(m) записує в m введене число і нічого не читає з пам'яті"},
      {2, 3, S("10,5"), "Неправильно. m запис 10. " + readM},
      {3, 1, 8, "Неправильно. Рядок 7: F:=m*g; Програма лінійна: рядки виконуються по черзі, і після рядка 6 іде рядок 7"},
      {3, 2, Roles{R, Rd, W},
       "Неправильно. Рядок 7: g читання, m читання, F запис. F:=m*g читає m і g, щоб їх перемножити, і записує добуток у F"},
      {3, 2, Roles{Rd, Rd, W}, "Правильно"},
      {3, 3, S("98,1"), "Правильно"},
      {3, 3, S("9,81"), "Неправильно. F запис 98,1. " + product},
      {3, 3, S("m*g"), "Неправильно. «m*g» не число. F запис 98,1. " + product},
      {3, 3, S("1E400"), "Неправильно. «1E400» завелике для real. F запис 98,1. " + product},
      {3, 3, 7, "Неправильно. F запис 98,1. " + product},
      {4, 2, Roles{R, R, W},
       "Неправильно. Рядок 8: F читання. WriteLn лише читає F, щоб вивести на екран, і нічого не записує"},
      {5, 1, 8, "Неправильно. Програму завершено. Після рядка 8 іде end. — програма завершується"},
  };
  for (const auto& row : rows) {
    Lesson lesson;
    lesson.Start();
    Prediction prediction;
    // The steps before, all their questions asked; then the step's own up to the one.
    for (int step = 1; step < row.step; ++step) {
      while (prediction.Ask(lesson, ten, Listing)) {
      }
      lesson.Next(prediction.Input());
      prediction.Reveal(lesson);
    }
    for (int k = 1; k <= row.question; ++k) prediction.Ask(lesson, ten, Listing);
    const std::string where = std::to_string(row.step) + "." + std::to_string(row.question) + " " + Shown(row.answer);
    ASSERT_NE(prediction.Asked(), nullptr) << where;
    EXPECT_EQ(prediction.Judge(row.answer).words, row.words) << where;
    EXPECT_EQ(prediction.Judge(S("98,1")).words, "") << where << ": a second answer";
    EXPECT_EQ(prediction.Answers(), 1) << where;
    EXPECT_TRUE(prediction.Answered()) << where;
  }
}

// The separator changes while a value question waits: the answer is read
// with the new one and compared with the value the cell will show or hold,
// not with the text the question was made with, which no longer reads.
TEST_F(PredictTest, AValueAnsweredAfterTheSeparatorChanged) {
  const struct {
    const char* mass;
    int step;  // 2 asks m's value, 3 asks F's
    S answer;
    bool right;
    S note;  // what the verdict says of the answer first, if anything
  } rows[] = {
      {"12,3456", 2, "12.346", true, ""},   // as the cell will show it
      {"12,3456", 2, "12.3456", true, ""},  // as it will hold it
      {"12,3456", 2, "12.35", false, ""},
      {"12,3456", 2, "12,346", false, "«12,346» не число. "},
      {"10", 3, "98.1", true, ""},
      {"10", 3, "98.10", true, ""},
      {"10", 3, "98", false, ""},
      {"10", 3, "98,1", false, "«98,1» не число. "},
  };
  for (const auto& row : rows) {
    const std::string where = std::string(row.mass) + " step " + std::to_string(row.step) + " " + row.answer;
    SetDecimalMark(u',');
    const AskText mass = [&row](const S&, const S&, const S&) { return S(row.mass); };
    Lesson lesson;
    lesson.Start();
    Prediction prediction;
    for (int step = 1; step < row.step; ++step) lesson.Next(mass);
    const Question* q = nullptr;
    while ((q = prediction.Ask(lesson, mass, Listing)) && q->kind != Kind::Value) {
    }
    ASSERT_NE(q, nullptr) << where;
    SetDecimalMark(u'.');
    const Verdict verdict = prediction.Judge(row.answer);
    EXPECT_EQ(verdict.right, row.right) << where;
    if (!row.right) {
      EXPECT_TRUE(verdict.words.starts_with("Неправильно. " + row.note + q->told)) << where << ": " << verdict.words;
    }
  }
}

// A question says the answer to the one before it in its step first, when
// that went unanswered; the first of a step, or one after an answer, its
// own text alone.
TEST_F(PredictTest, TheWordsOfEachQuestion) {
  SetDecimalMark(u',');
  const AskText ten = [](const S&, const S&, const S&) { return S("10"); };
  const struct {
    int step;
    std::optional<Answer> answer;
    S words;
  } rows[] = {
      {1, std::nullopt, kLineQuestion},
      {2, std::nullopt, kLineQuestion},
      {2, Roles{R, W, R}, "Рядок 6: ReadLn(m); Передбач: які комірки рядок 6 прочитає, а які запише?"},
      {2, std::nullopt, "Передбач: яке значення отримає m у рядку 6?"},
      {3, 8, kLineQuestion},
      {3, std::nullopt, "Передбач: які комірки рядок 7 прочитає, а які запише?"},
      {3, std::nullopt, "Рядок 7: g читання, m читання, F запис. Передбач: яке значення отримає F у рядку 7?"},
      {4, std::nullopt, kLineQuestion},
      {4, std::nullopt, "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); Передбач: які комірки рядок 8 прочитає, а які запише?"},
      {5, std::nullopt, kLineQuestion},
  };
  Lesson lesson;
  lesson.Start();
  Prediction prediction;
  for (const auto& row : rows) {
    // The step before is shown once its questions are all asked.
    while (lesson.StepNo + 1 < row.step) {
      ASSERT_EQ(prediction.Ask(lesson, ten, Listing), nullptr) << row.words;
      EXPECT_EQ(prediction.Words(), "");
      lesson.Next(prediction.Input());
      prediction.Reveal(lesson);
    }
    ASSERT_NE(prediction.Ask(lesson, ten, Listing), nullptr) << row.words;
    EXPECT_EQ(prediction.Words(), row.words);
    if (row.answer) prediction.Judge(*row.answer);
  }
}

// Clicks on the cells go round none, read, written; ticks set a part; both
// are the cells question's alone, and a new question starts from none.
TEST_F(PredictTest, TheCellsChosen) {
  SetDecimalMark(u',');
  const AskText ten = [](const S&, const S&, const S&) { return S("10"); };
  Lesson lesson;
  lesson.Start();
  lesson.Next(ten);
  lesson.Next(ten);
  Prediction prediction;
  ASSERT_EQ(prediction.Ask(lesson, ten, Listing)->kind, Kind::Line);
  EXPECT_EQ(prediction.Mark(LessonState::G), R) << "no cells question";
  EXPECT_EQ(prediction.Chosen(), Roles{});
  ASSERT_EQ(prediction.Ask(lesson, ten, Listing)->kind, Kind::Cells);
  EXPECT_EQ(prediction.Mark(LessonState::G), Rd);
  EXPECT_EQ(prediction.Mark(LessonState::F), Rd);
  EXPECT_EQ(prediction.Mark(LessonState::F), W);
  EXPECT_EQ(prediction.Mark(LessonState::M), Rd);
  EXPECT_EQ(prediction.Chosen(), (Roles{Rd, Rd, W}));
  Prediction wrong = prediction;
  EXPECT_EQ(wrong.Mark(LessonState::F), R);
  wrong.Choose(LessonState::M, Both);
  EXPECT_EQ(wrong.Chosen(), (Roles{Rd, Both, R}));
  EXPECT_FALSE(wrong.Judge(wrong.Chosen()).right);
  wrong.Choose(LessonState::G, W);
  EXPECT_EQ(wrong.Chosen(), (Roles{Rd, Both, R})) << "chosen after the answer";
  EXPECT_TRUE(prediction.Judge(prediction.Chosen()).right);
  ASSERT_EQ(prediction.Ask(lesson, ten, Listing)->kind, Kind::Value);
  EXPECT_EQ(prediction.Chosen(), Roles{});
  prediction.Choose(LessonState::F, W);
  EXPECT_EQ(prediction.Chosen(), Roles{}) << "no cells question";
}

// The count comes with the end of the program, of all the questions asked,
// when some had an answer; a step asked again after a step back counts
// once, with its new answers; Reset and Drop leave nothing asked.
TEST_F(PredictTest, TheCountOfARun) {
  SetDecimalMark(u',');
  const AskText ten = [](const S&, const S&, const S&) { return S("10"); };
  const std::vector<std::vector<std::optional<Answer>>> allRight = {
      {5}, {6, Roles{R, W, R}, S("10")}, {7, Roles{Rd, Rd, W}, S("98,1")}, {8, Roles{R, R, Rd}}, {9}};
  const std::optional<Answer> none;
  const struct {
    std::vector<std::vector<std::optional<Answer>>> answers;  // per step and question; none: unanswered
    int backAfter;  // the step after which one step back is taken and the step asked anew, 0 for none
    S count;
  } rows[] = {
      {allRight, 0, "Правильних відповідей: 10 з 10"},
      {{{6}, {6, none, S("10")}, {none, none, none}, {8, Roles{R, R, W}}, {9}}, 0,
       "Правильних відповідей: 4 з 10 (без відповіді: 4)"},
      {{{6}, {7, Roles{R, Rd, R}, S("11")}, {8, Roles{R, R, W}, S("9,81")}, {7, Roles{R, R, W}}, {8}}, 0,
       "Правильних відповідей: 0 з 10"},
      {{{none}, {none, none, none}, {none, none, none}, {none, none}, {none}}, 0, ""},
      {allRight, 3, "Правильних відповідей: 10 з 10"},
  };
  for (const auto& row : rows) {
    Lesson lesson;
    lesson.Start();
    Prediction prediction;
    for (std::size_t i = 0; i < row.answers.size(); ++i) {
      for (int times = 0; times < (static_cast<int>(i) + 1 == row.backAfter ? 2 : 1); ++times) {
        for (const std::optional<Answer>& answer : row.answers[i]) {
          ASSERT_NE(prediction.Ask(lesson, ten, Listing), nullptr) << i;
          if (answer) prediction.Judge(*answer);
        }
        EXPECT_EQ(prediction.Ask(lesson, ten, Listing), nullptr) << i;
        lesson.Next(prediction.Input());
        const S count = prediction.Reveal(lesson);
        EXPECT_EQ(count, i + 1 == row.answers.size() ? row.count : "") << i;
        EXPECT_EQ(prediction.Asked(), nullptr);
        if (times == 0 && static_cast<int>(i) + 1 == row.backAfter) {
          lesson.Back();
          prediction.Drop();
        }
      }
    }
    EXPECT_EQ(prediction.Ask(lesson, ten, Listing), nullptr) << "the program has ended";
    prediction.Reset();
    EXPECT_EQ(prediction.Questions(), 0);
    EXPECT_EQ(prediction.Answers(), 0);
  }
  // Questions asked of a lesson that then changed are not those of its next step.
  Lesson lesson;
  lesson.Start();
  Prediction prediction;
  prediction.Ask(lesson, ten, Listing);
  lesson.Next(ten);
  const Question* q = prediction.Ask(lesson, ten, Listing);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->line, 6);
  prediction.Drop();
  EXPECT_EQ(prediction.Asked(), nullptr);
  EXPECT_FALSE(prediction.Answered());
}
}  // namespace
