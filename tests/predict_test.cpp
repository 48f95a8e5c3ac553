// Predict mode on the lesson alone: the question of every step for the
// masses 10, 0, a subnormal and the largest double, their right and wrong
// answers, the verdicts' words, the count of a run, and that asking changes
// nothing of the step it asks about.
#include <gtest/gtest.h>

#include <stdexcept>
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
constexpr Role R = Role::Rest, Rd = Role::Read, W = Role::Written;

// One step's question and answers to it.
struct Step {
  Kind kind;
  const char* text;
  std::vector<Answer> right, wrong;
};

const char* const kLineQuestion = "Передбач: який рядок виконається наступним?";
const char* const kCellsQuestion = "Передбач: які комірки рядок 8 прочитає, а які запише?";
const char* const kMQuestion = "Передбач: яке значення отримає m у рядку 6?";
const char* const kFQuestion = "Передбач: яке значення отримає F у рядку 7?";

const Step kFirst{Kind::Line, kLineQuestion, {5}, {6, 1, 9, std::string("5"), Roles{}}};
const Step kFourth{Kind::Cells, kCellsQuestion, {Roles{R, R, Rd}}, {Roles{R, R, W}, Roles{Rd, Rd, W}, Roles{}, 8}};
const Step kLast{Kind::Line, kLineQuestion, {9}, {8, 0}};

struct MassRun {
  const char* mass;
  char16_t mark;
  std::vector<Step> steps;  // fewer than five: the next step fails
};

const MassRun kRuns[] = {
    {"10", u',',
     {kFirst,
      {Kind::Value, kMQuestion, {std::string("10"), std::string("10,000"), std::string(" 1E1 ")},
       {std::string("10,001"), std::string("10.0"), std::string("abc"), std::string(), 10}},
      {Kind::Value, kFQuestion, {std::string("98,1"), std::string("98,10"), std::string("+98,100000")},
       {std::string("98.1"), std::string("98"), std::string("981"), std::string("98,11"), std::string("1E999")}},
      kFourth, kLast}},
    {"10", u'.',
     {kFirst,
      {Kind::Value, kMQuestion, {std::string("10"), std::string("10.0")}, {std::string("10,0")}},
      {Kind::Value, kFQuestion, {std::string("98.1"), std::string("98.10")}, {std::string("98,1")}},
      kFourth, kLast}},
    {"0", u',',
     {kFirst,
      {Kind::Value, kMQuestion, {std::string("0"), std::string("-0"), std::string("0,000")},
       {std::string("0,001"), std::string("1")}},
      {Kind::Value, kFQuestion, {std::string("0"), std::string("0,0")}, {std::string("9,81")}},
      kFourth, kLast}},
    // The smallest subnormal: m shows 0 and holds 2^-1074, F ten of them.
    {"4,9E-324", u',',
     {kFirst,
      {Kind::Value, kMQuestion, {std::string("0"), std::string("4,9E-324"), std::string("5E-324")},
       {std::string("1E-323"), std::string("0,001")}},
      {Kind::Value, kFQuestion, {std::string("0"), std::string("4,94E-323"), std::string("4,9E-323")},
       {std::string("4,9E-324"), std::string("1E-322")}},
      kFourth, kLast}},
    // The largest double: m shows it rounded; F overflows, so line 7 asks nothing.
    {"1,7976931348623157E308", u',',
     {kFirst,
      {Kind::Value, kMQuestion,
       {std::string("1,79769313486232E308"), std::string("1,7976931348623157E308")},
       {std::string("1,8E308"), std::string("1,7976931348623156E308"), std::string("1,79769313486231E308")}}}},
};

class PredictTest : public ::testing::Test {
 protected:
  void TearDown() override { SetDecimalMark(u','); }
};

// Each step's question and its answers; the step that follows is the one a
// plain Next makes, the input asked once, for the question.
TEST_F(PredictTest, EveryQuestionAndItsAnswers) {
  for (const MassRun& run : kRuns) {
    SetDecimalMark(run.mark);
    Lesson lesson, plain;
    lesson.Start();
    plain.Start();
    Prediction prediction;
    const auto typed = [&](int* times) {
      return [&run, times](const std::string&, const std::string&, const std::string&) {
        ++*times;
        return std::string(run.mass);
      };
    };
    for (std::size_t i = 0; i < run.steps.size(); ++i) {
      const Step& step = run.steps[i];
      const std::string where = std::string(run.mass) + " step " + std::to_string(i + 1);
      int asked = 0;
      const Question* q = prediction.Ask(lesson, typed(&asked), Listing);
      ASSERT_NE(q, nullptr) << where;
      EXPECT_EQ(asked, i == 1 ? 1 : 0) << where;
      EXPECT_EQ(q->kind, step.kind) << where;
      EXPECT_EQ(q->text, step.text) << where;
      EXPECT_EQ(lesson, plain) << where << ": asking changed the lesson";
      for (const bool expected : {true, false})
        for (const Answer& answer : expected ? step.right : step.wrong) {
          Prediction once = prediction;
          const Verdict verdict = once.Judge(answer);
          EXPECT_EQ(verdict.right, expected) << where << " answer #" << answer.index() << " "
                                             << (answer.index() == 2 ? std::get<std::string>(answer) : "");
          EXPECT_EQ(verdict.words.starts_with(expected ? "Правильно" : "Неправильно. "), true) << where;
          EXPECT_EQ(once.Answers(), 1);
          EXPECT_EQ(once.Right(), expected ? 1 : 0);
        }
      int replayed = 0;
      const AskText input = prediction.Input();
      lesson.Next([&](const std::string& c, const std::string& p, const std::string& d) {
        ++replayed;
        return input(c, p, d);
      });
      int plainAsked = 0;
      plain.Next(typed(&plainAsked));
      EXPECT_EQ(replayed, plainAsked) << where;
      EXPECT_EQ(lesson, plain) << where;
    }
    if (run.steps.size() < 5) {
      // The failing step asks nothing; made with the kept input, it fails as ever.
      int asked = 0;
      EXPECT_EQ(prediction.Ask(lesson, typed(&asked), Listing), nullptr);
      EXPECT_THROW(lesson.Next(prediction.Input()), EOverflow);
      EXPECT_THROW(plain.Next(typed(&asked)), EOverflow);
      EXPECT_EQ(lesson, plain);
    }
  }
}

// A wrong answer is told what the step did, in the caption's words, and
// why; a value that is no number, or one too large, says so first. A right
// one is told so. Only the first answer counts.
TEST_F(PredictTest, TheVerdictsWords) {
  SetDecimalMark(u',');
  Lesson lesson;
  lesson.Start();
  Prediction prediction;
  const AskText ten = [](const std::string&, const std::string&, const std::string&) { return std::string("10"); };
  for (int i = 0; i < 2; ++i) {
    prediction.Ask(lesson, ten, Listing);
    lesson.Next(prediction.Input());
  }
  ASSERT_NE(prediction.Ask(lesson, ten, Listing), nullptr);
  const std::string told = "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1";
  EXPECT_EQ(prediction.Asked()->told, told);
  const std::string why = "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми";
  const struct {
    Answer answer;
    std::string words;
  } rows[] = {
      {std::string("98,1"), "Правильно"},
      {std::string("9,81"), "Неправильно. " + told + ". " + why},
      {std::string("m*g"), "Неправильно. «m*g» не число. " + told + ". " + why},
      {std::string("1E400"), "Неправильно. «1E400» завелике для real. " + told + ". " + why},
      {7, "Неправильно. " + told + ". " + why},
  };
  for (const auto& row : rows) {
    Prediction once = prediction;
    EXPECT_EQ(once.Judge(row.answer).words, row.words);
    EXPECT_EQ(once.Judge(std::string("98,1")).words, "") << "a second answer";
    EXPECT_EQ(once.Answers(), 1);
    EXPECT_TRUE(once.Answered());
  }
}

// The count shows when the step ends the program and some question had an
// answer; a step back's Drop and a new run's Reset leave nothing asked.
TEST_F(PredictTest, TheCountOfARun) {
  SetDecimalMark(u',');
  const AskText ten = [](const std::string&, const std::string&, const std::string&) { return std::string("10"); };
  const struct {
    std::vector<std::optional<Answer>> answers;  // per step; none: unanswered
    std::string count;
  } rows[] = {
      {{5, std::string("10"), std::string("98,1"), Roles{R, R, Rd}, 9}, "Правильних відповідей: 5 з 5"},
      {{6, std::string("10"), std::nullopt, Roles{R, R, W}, 9}, "Правильних відповідей: 2 з 4"},
      {{std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ""},
  };
  for (const auto& row : rows) {
    Lesson lesson;
    lesson.Start();
    Prediction prediction;
    for (std::size_t i = 0; i < row.answers.size(); ++i) {
      ASSERT_NE(prediction.Ask(lesson, ten, Listing), nullptr);
      if (row.answers[i]) prediction.Judge(*row.answers[i]);
      lesson.Next(prediction.Input());
      const std::string count = prediction.Reveal(lesson);
      EXPECT_EQ(count, i + 1 == row.answers.size() ? row.count : "") << i;
      EXPECT_EQ(prediction.Asked(), nullptr);
    }
    EXPECT_EQ(prediction.Ask(lesson, ten, Listing), nullptr) << "the program has ended";
    prediction.Reset();
    EXPECT_EQ(prediction.Answers(), 0);
  }
  Lesson lesson;
  lesson.Start();
  Prediction prediction;
  prediction.Ask(lesson, ten, Listing);
  prediction.Drop();
  EXPECT_EQ(prediction.Asked(), nullptr);
  EXPECT_FALSE(prediction.Answered());
}
}  // namespace
