// The worksheet: an A4 page in Ukrainian with the program's listing, the
// task and the trace table of a run, either filled in (the teacher's key) or
// with the value cells empty (homework). Written by Qt's own PDF writer.
#pragma once

#include <QString>
#include <QStringList>

#include <string>

#include "lesson.h"

// What the worksheet takes from the lesson's window: its title, its task
// and the program's text, line by line, as form1.ui has them.
struct LessonTexts {
  QString title, task;
  QStringList listing;
};
LessonTexts TextsOfTheLesson();

// The page as rich text: the rows of the run's trace table, the values and
// the screen left empty when `blank`. `mass` is the mass the task names; none
// when empty.
QString WorksheetHtml(const Lesson& run, const LessonTexts& texts, const QString& mass, bool blank);

// The mass the task names for the lesson's run, as the decimal separator
// writes it; none until the run has read one.
QString MassOfTheRun(const Lesson& lesson);

// Writes the page to `file` as a PDF, its task naming MassOfTheRun. Returns
// the error's words, empty when it is written.
QString WriteWorksheet(const QString& file, const Lesson& run, bool blank);

// The command line's worksheet: `gravity --worksheet FILE.pdf [--mass TEXT]
// [--blank]`, a whole run for the mass (10 unless given), from the
// application's arguments. Returns the process's exit code; what went wrong
// goes to standard error.
int WorksheetFromCommandLine(const QStringList& arguments);
