// The trace table: one row per press of the current run, each the state the
// lesson was in after it, as a class fills a trace table by hand. Its rows
// are the lesson's history, so steps back shorten the table and Stop clears
// it as they do the run.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "announcement.h"
#include "lesson.h"

struct TraceRow {
  Command press;      // Start or Next
  LessonState after;  // the lesson as the press left it, a failed one too
  std::string error;  // a failed press's error words; empty when it succeeded
  bool operator==(const TraceRow&) const = default;
};

// The rows of the lesson's current run, oldest first; none before Start.
std::vector<TraceRow> TraceRows(const Lesson& lesson);

// What the row's statement column says: the statement of the line the step
// executed, without its indent; for Start and for the end of the program,
// that it started or ended.
std::string TraceStatement(const TraceRow& row, const ListingLine& line);

// Takes the lesson back to the state after the press of row `row` by as
// many steps back as that takes; none for the last row or one beyond it.
void BackToRow(Lesson& lesson, std::size_t row);

// A whole run from a fresh lesson, the mass typed as `mass`: Start and every
// Next to the end. A failed step keeps its row and the run goes on, as the
// lesson does after an error box.
Lesson WholeRun(const std::string& mass);

// Whether the trace table is open. It sits beside the lesson's value:
// opening it changes nothing the lesson holds or shows.
struct TraceView {
  bool open = false;
};
extern TraceView TheTraceView;
