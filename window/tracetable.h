// The trace table's window, beside the lesson: one row per press of the run,
// the step, its line and statement, the values of g, m and F after it,
// marked as the cells mark them, and what the screen showed. The rows come
// from the lesson; the window keeps none of its own.
#pragma once

#include <QString>
#include <QWidget>

#include "announcement.h"
#include "lesson.h"

class Announcer;
class QCheckBox;
class QGridLayout;
class QPushButton;
class QTableWidget;

class TraceTable : public QWidget {
  Q_OBJECT

 public:
  // A window of its own, owned by the lesson's window and kept above it;
  // `line` gives the listing's lines.
  TraceTable(QWidget* lessonWindow, ListingLine line);

  // The window's size where the screen has room beside the lesson, and the
  // least it is made where it has not: its statements and screens then
  // wrap, and narrower than kNarrow its text is as high as the lesson
  // window's own and its margins are thinner.
  static constexpr QSize kPreferred{720, 494};
  static constexpr QSize kCompact{400, 250};
  static constexpr int kNarrow = 460;
  static constexpr int kTextHeight = 18, kNarrowTextHeight = 15;

  // Brings the rows to the lesson's run; the last row becomes the current one.
  void Render(const Lesson& lesson);
  // Speaks for the lesson while this window is the active one.
  Announcer* announcer() const { return announcer_; }
  QTableWidget* table() const { return table_; }

  // Asks for a file and writes the worksheet of the run as the table holds
  // it, filled in or, when the box is ticked, with the values left empty.
  void SaveWorksheet();

 signals:
  // A row was chosen, by a click or by Enter on the current row.
  void rowChosen(int row);
  // The window's close button: the table is to close.
  void closeRequested();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tick box beside the buttons where the window is wide enough, else above them.
  void ArrangeButtons();
  // The text's height and the margins to the window's width.
  void SizeText();
  // The columns to the table's width (see there).
  void FitColumns();

  QTableWidget* table_;
  QCheckBox* blank_;
  QPushButton* save_;
  QPushButton* close_;
  QGridLayout* buttons_;
  Announcer* announcer_;
  ListingLine line_;
};

// The words of a value's cell for a screen reader: its text and, when the
// step wrote or read it, which.
QString CellWords(const Cell& cell);
