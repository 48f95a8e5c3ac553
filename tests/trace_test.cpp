// The trace table on the lesson value alone: the rows of whole runs, failed
// steps keeping their rows with their errors, and the rows after steps back,
// a chosen row and Stop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "lesson.h"
#include "listing.h"
#include "numbers.h"
#include "trace.h"

namespace {
// A row as the table shows it: the step, the line, its statement, each
// cell's text and part, the screen's lines, the error.
struct Shown {
  int step, line;
  std::string statement, g, m, f;
  std::vector<std::string> screen;
  std::string error;
  bool operator==(const Shown&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Shown& s) {
    out << s.step << " | " << s.line << " " << s.statement << " | " << s.g << " | " << s.m << " | " << s.f << " |";
    for (const std::string& line : s.screen) out << " [" << line << "]";
    return out << " | " << s.error;
  }
};

std::string CellText(const Cell& cell) {
  static const char* const kParts[] = {"", " запис", " читання", " операнд"};
  return Trimmed(cell.text) + kParts[static_cast<int>(cell.role)];
}

std::vector<Shown> Table(const Lesson& lesson) {
  std::vector<Shown> shown;
  for (const TraceRow& row : TraceRows(lesson)) {
    const LessonState& s = row.after;
    shown.push_back({s.StepNo, s.litLine, TraceStatement(row, Listing), CellText(s.cells[Lesson::G]),
                     CellText(s.cells[Lesson::M]), CellText(s.cells[Lesson::F]), s.screen, row.error});
  }
  return shown;
}

const std::string kPrompt = "Введіть масу: ", kForce = "Сила тяжіння: ";
const std::string kStarted = "Програму запущено", kEnded = "Програму завершено";

class TraceTest : public ::testing::Test {
 protected:
  void SetUp() override { SetDecimalMark(u','); }
};

// Whole runs, one row per press: what each step wrote and read, and the
// numbers exact and with the separator of the moment.
TEST_F(TraceTest, RowsOfWholeRuns) {
  const struct {
    std::string mass;
    char16_t mark;
    std::vector<Shown> rows;
  } runs[] = {
      {"10", u',', {
          {0, 0, kStarted, "9,81 запис", "?!", "?!", {}, ""},
          {1, 5, "Write('Введіть масу: ');", "9,81", "?!", "?!", {kPrompt}, ""},
          {2, 6, "ReadLn(m);", "9,81", "10 запис", "?!", {kPrompt + "10"}, ""},
          {3, 7, "F:=m*g;", "9,81 читання", "10 читання", "98,1 запис", {kPrompt + "10"}, ""},
          {4, 8, "WriteLn('Сила тяжіння: ',F:0:4);", "9,81", "10", "98,1 читання", {kPrompt + "10", kForce + "98,1"}, ""},
          {5, 0, kEnded, "9,81", "10", "98,1", {kPrompt + "10", kForce + "98,1"}, ""},
      }},
      {"2.5", u'.', {
          {0, 0, kStarted, "9,81 запис", "?!", "?!", {}, ""},
          {1, 5, "Write('Введіть масу: ');", "9,81", "?!", "?!", {kPrompt}, ""},
          {2, 6, "ReadLn(m);", "9,81", "2.5 запис", "?!", {kPrompt + "2.5"}, ""},
          {3, 7, "F:=m*g;", "9,81 читання", "2.5 читання", "24.525 запис", {kPrompt + "2.5"}, ""},
          {4, 8, "WriteLn('Сила тяжіння: ',F:0:4);", "9,81", "2.5", "24.525 читання", {kPrompt + "2.5", kForce + "24.525"}, ""},
          {5, 0, kEnded, "9,81", "2.5", "24.525", {kPrompt + "2.5", kForce + "24.525"}, ""},
      }},
  };
  for (const auto& run : runs) {
    SetDecimalMark(run.mark);
    const Lesson lesson = WholeRun(run.mass);
    EXPECT_EQ(Table(lesson), run.rows) << run.mass;
    // Each row is the state the lesson was in after its press.
    Lesson pressed;
    pressed.Start();
    std::vector<LessonState> states{pressed};
    for (int i = 0; i < 5; ++i) {
      pressed.Next([&](const std::string&, const std::string&, const std::string&) { return run.mass; });
      states.push_back(pressed);
    }
    const std::vector<TraceRow> rows = TraceRows(lesson);
    ASSERT_EQ(rows.size(), states.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
      EXPECT_EQ(rows[i].after, states[i]) << "row " << i;
      EXPECT_EQ(rows[i].press, i == 0 ? Command::Start : Command::Next) << "row " << i;
    }
  }
  EXPECT_TRUE(TraceRows(Lesson()).empty());
}

// A failed step keeps its row, with the state the error left and the error's
// words; the rows after it go on from there.
TEST_F(TraceTest, FailedStepKeepsItsRow) {
  const struct {
    const char* name;
    std::string mass;
    std::size_t failed;
    Shown row;
    std::string forceAtEnd;
  } runs[] = {
      {"not a number", "abc", 2,
       {2, 6, "ReadLn(m);", "9,81", "?!", "?!", {kPrompt}, "'abc' is not a valid floating point value"}, "0"},
      {"too large a mass", "1e400", 2,
       {2, 6, "ReadLn(m);", "9,81", "?!", "?!", {kPrompt}, "Floating point overflow"}, "0"},
      // The row keeps the typed text whole, past a NUL in it.
      {"NUL inside", std::string("5\0x", 3), 2,
       {2, 6, "ReadLn(m);", "9,81", "?!", "?!", {kPrompt}, std::string("'5") + '\0' + "x' is not a valid floating point value"},
       "0"},
      {"overflowing product", "1e308", 3,
       {3, 7, "F:=m*g;", "9,81", "1E308 операнд", "?!", {kPrompt + "1E308"}, "Floating point overflow"}, "?!"},
  };
  for (const auto& run : runs) {
    SCOPED_TRACE(run.name);
    const std::vector<Shown> rows = Table(WholeRun(run.mass));
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[run.failed], run.row);
    for (std::size_t i = 0; i < rows.size(); ++i)
      if (i != run.failed) {
        EXPECT_EQ(rows[i].error, "") << "row " << i;
      }
    EXPECT_EQ(rows.back().statement, kEnded);
    EXPECT_EQ(rows.back().f, run.forceAtEnd);
  }
}

// Steps back shorten the table to the rows before, a failed press's error
// going with its row; choosing a row is that many steps back; Stop clears.
TEST_F(TraceTest, StepsBackAndChosenRows) {
  std::string typed = "abc";
  const AskText ask = [&typed](const std::string&, const std::string&, const std::string&) { return typed; };
  Lesson lesson;
  lesson.Start();
  lesson.Next(ask);
  EXPECT_THROW(lesson.Next(ask), EConvertError);
  EXPECT_EQ(Table(lesson).back().error, "'abc' is not a valid floating point value");
  const std::vector<Shown> beforeBack = Table(lesson);
  lesson.Back();
  EXPECT_EQ(Table(lesson), std::vector<Shown>(beforeBack.begin(), beforeBack.end() - 1));
  typed = "10";
  lesson.Next(ask);
  lesson.Next(ask);
  const Lesson whole = WholeRun("10");
  const std::vector<Shown> wholeRows = Table(whole);
  const std::vector<TraceRow> traced = TraceRows(whole);
  EXPECT_EQ(Table(lesson), std::vector<Shown>(wholeRows.begin(), wholeRows.begin() + 4));
  EXPECT_EQ(lesson.Errors(), std::vector<std::string>(4));

  // Rows past the last, the largest too, choose where the lesson stands.
  for (const std::size_t row : {std::size_t{0}, std::size_t{1}, std::size_t{2}, std::size_t{3}, std::size_t{4},
                                std::size_t{5}, std::size_t{6}, SIZE_MAX}) {
    SCOPED_TRACE("row " + std::to_string(row));
    Lesson chosen = whole;
    BackToRow(chosen, row);
    Lesson stepped = whole;
    for (std::size_t back = row; back < 5; ++back) stepped.Back();
    EXPECT_EQ(chosen, stepped);
    EXPECT_EQ(TraceRows(chosen), TraceRows(stepped));
    const std::size_t kept = std::min<std::size_t>(row, 5) + 1;
    EXPECT_EQ(TraceRows(chosen), std::vector<TraceRow>(traced.begin(), traced.begin() + kept));
    EXPECT_EQ(static_cast<const LessonState&>(chosen), traced[kept - 1].after);
  }
  Lesson stopped = whole;
  stopped.Stop();
  EXPECT_TRUE(TraceRows(stopped).empty());
  EXPECT_TRUE(stopped.Errors().empty());
}
}  // namespace
