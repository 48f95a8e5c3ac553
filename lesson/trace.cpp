#include "trace.h"

TraceView TheTraceView;

std::vector<TraceRow> TraceRows(const Lesson& lesson) {
  const std::vector<LessonState>& before = lesson.History();
  std::vector<TraceRow> rows;
  rows.reserve(before.size());
  for (std::size_t i = 0; i < before.size(); ++i) {
    // A run's first press is its Start: Stop clears the history, and Back over Start empties it.
    const LessonState& after = i + 1 < before.size() ? before[i + 1] : lesson;
    rows.push_back({i == 0 ? Command::Start : Command::Next, after, lesson.Errors()[i]});
  }
  return rows;
}

std::string TraceStatement(const TraceRow& row, const ListingLine& line) {
  if (row.after.litLine) return Trimmed(line(row.after.litLine));
  return row.press == Command::Start ? "Програму запущено" : "Програму завершено";
}

void BackToRow(Lesson& lesson, std::size_t row) {
  // Not `size > row + 1`: for the largest row that wraps to 0 and undoes the whole run.
  while (lesson.History().size() > 1 && lesson.History().size() - 1 > row) lesson.Back();
}

Lesson WholeRun(const std::string& mass) {
  Lesson lesson;
  lesson.Start();
  const AskText ask = [&mass](const std::string&, const std::string&, const std::string&) { return mass; };
  while (lesson.nextEnabled) {
    try {
      lesson.Next(ask);
    } catch (const std::exception&) {
      // Recorded in the lesson's errors; the run goes on.
    }
  }
  return lesson;
}
