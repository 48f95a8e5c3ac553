// What a screen reader is told after each press, made from the lesson alone:
// whole lessons press by press, failed and repeated presses, and steps back.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "announcement.h"
#include "lesson.h"
#include "listing.h"
#include "numbers.h"

namespace {
struct Press {
  Command command;
  const char* typed;  // the learner's answer to the input dialog, if it opens
  const char* said;   // the announcement
};

class AnnouncementTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalMark(u','); }

  // Makes each press on the lesson and compares what it announces.
  void Run(const std::vector<Press>& presses) {
    for (size_t i = 0; i < presses.size(); ++i) {
      const Press& press = presses[i];
      const Lesson before = lesson;
      const AskText ask = [&](const std::string&, const std::string&, const std::string&) {
        if (!press.typed) throw std::logic_error("the dialog opened unasked");
        return std::string(press.typed);
      };
      switch (press.command) {
        case Command::Start: lesson.Start(); break;
        case Command::Next: lesson.Next(ask); break;
        case Command::Stop: lesson.Stop(); break;
        case Command::Back: lesson.Back(); break;
        case Command::Forward: FAIL() << "Forward reaches the lesson as Start or Next";
        case Command::Trace: FAIL() << "the table's key is no press of the lesson";
        case Command::Caption:
        case Command::Predict: break;  // switches, no press on the lesson
      }
      EXPECT_EQ(Announcement(press.command, before, lesson, Listing), press.said) << "press " << i;
    }
  }

  Lesson lesson;
};

constexpr Command Start = Command::Start, Next = Command::Next, Stop = Command::Stop, Back = Command::Back;

// Start and the five Next presses of a lesson with the mass 10.
const std::vector<Press> kLessonToItsEnd = {
    {Start, nullptr, "Програму запущено. g запис 9,81"},
    {Next, nullptr, "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
    {Next, "10", "Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10"},
    {Next, nullptr, "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1"},
    {Next, nullptr, "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1"},
    {Next, nullptr, "Програму завершено"},
};

TEST_F(AnnouncementTest, WholeLessonWithTheMassTen) {
  Run(kLessonToItsEnd);
  Run({{Stop, nullptr, "Урок скинуто"}});
}

TEST_F(AnnouncementTest, ValuesAreTheCellsAsShown) {
  // Rounded to three decimals in the cell and the echo; negative; the
  // product with the full value.
  Run({
      {Start, nullptr, "Програму запущено. g запис 9,81"},
      {Next, nullptr, "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
      {Next, "-1,23456", "Рядок 6: ReadLn(m); m запис -1,235. Екран: Введіть масу: -1,235"},
      {Next, nullptr, "Рядок 7: F:=m*g; g читання 9,81. m читання -1,235. F запис -12,11103"},
  });
}

TEST_F(AnnouncementTest, StepsBackSayWhereTheLessonIsNow) {
  Run({{Back, nullptr, ""}});  // nothing to go back to: nothing changed, nothing said
  Run(kLessonToItsEnd);
  Run({
      {Back, nullptr, "Крок назад. Рядок 8: WriteLn('Сила тяжіння: ',F:0:4);"},
      {Back, nullptr, "Крок назад. Рядок 7: F:=m*g;"},
      {Back, nullptr, "Крок назад. Рядок 6: ReadLn(m);"},
      {Back, nullptr, "Крок назад. Рядок 5: Write('Введіть масу: ');"},
      {Back, nullptr, "Крок назад. Програму запущено, жоден рядок ще не виконано"},
      {Back, nullptr, "Крок назад. Програму не запущено"},
      {Back, nullptr, ""},
      // Forward again from the start, asked again.
      {Start, nullptr, "Програму запущено. g запис 9,81"},
      {Next, nullptr, "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
      {Next, "2", "Рядок 6: ReadLn(m); m запис 2. Екран: Введіть масу: 2"},
  });
}

TEST_F(AnnouncementTest, StopIsAlwaysHeard) {
  // Also at rest, where it changes nothing but repeats the reset.
  Run({
      {Stop, nullptr, "Урок скинуто"},
      {Stop, nullptr, "Урок скинуто"},
      {Start, nullptr, "Програму запущено. g запис 9,81"},
      {Stop, nullptr, "Урок скинуто"},
      {Back, nullptr, ""},  // Stop ended the history
  });
}

TEST_F(AnnouncementTest, AfterAFailedInputTheProductReadsTheOldMass) {
  Run({
      {Start, nullptr, "Програму запущено. g запис 9,81"},
      {Next, nullptr, "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
  });
  // The failed step is announced by its error box; the lesson is left as the step left it.
  const AskText abc = [](const std::string&, const std::string&, const std::string&) { return std::string("abc"); };
  EXPECT_THROW(lesson.Next(abc), NumberError);
  // The next press announces only what it changed: line 7 after line 6, the
  // m cell read as it shows ("?!"), and a product of the earlier mass, 0.
  Run({
      {Next, nullptr, "Рядок 7: F:=m*g; g читання 9,81. m читання ?!. F запис 0"},
      {Back, nullptr, "Крок назад. Рядок 6: ReadLn(m);"},
  });
}

TEST_F(AnnouncementTest, WhatKeepsItsPartIsNotNamed) {
  // Two lessons that differ only in the lit line: no cell is named, and a
  // cell at rest never is, whatever its text.
  Lesson before;
  before.startEnabled = false;
  before.nextEnabled = true;
  before.StepNo = 3;
  before.litLine = 7;
  before.cells[Lesson::F] = {"98,1", Role::Written};
  before.cells[Lesson::G] = {"9,81", Role::Rest};
  Lesson after = before;
  after.litLine = 8;
  after.cells[Lesson::G].text = "1";
  EXPECT_EQ(Announcement(Next, before, after, Listing), "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4);");
  // The same part with a new value is named again.
  after.cells[Lesson::F].text = "5";
  EXPECT_EQ(Announcement(Next, before, after, Listing),
            "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F запис 5");
  // A line that stays lit is not named again.
  Lesson sameLine = before;
  sameLine.cells[Lesson::F].text = "5";
  EXPECT_EQ(Announcement(Next, before, sameLine, Listing), "F запис 5");
  // A press that changed nothing says nothing.
  EXPECT_EQ(Announcement(Next, before, before, Listing), "");
}

TEST_F(AnnouncementTest, AScreenStartedAfreshIsReadWhole) {
  Lesson before;
  before.screen = {"Введіть масу: "};
  Lesson after = before;
  after.screen = {"Введіть масу: 10", "Сила тяжіння: 98,1"};
  EXPECT_EQ(Announcement(Next, before, after, Listing),
            "Екран: Введіть масу: 10. Сила тяжіння: 98,1");
}
}  // namespace
