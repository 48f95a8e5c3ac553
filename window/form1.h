// The lesson window: the program listing, the memory cells, the screen and
// the Start, Next and Stop buttons, laid out in form1.ui.
#pragma once

#include <QKeyCombination>
#include <QList>
#include <QMargins>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "lesson.h"
#include "prediction.h"

class Announcer;
class QMouseEvent;
class AnswerPanel;
class TraceTable;
class CaptionStrip;
class QWindow;

namespace Ui {
class TForm1;
}

class TForm1 : public QWidget {
  Q_OBJECT

 public:
  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // How the window learns the decimal separator when the regional settings
  // change; SystemDecimalMark unless a test puts another reading in.
  void SetDecimalMarkReader(std::function<char16_t()> reader);

  // Handlers, one per event, named after their control and event.
  void FormActivate(QObject* Sender);
  void Edit1Click(QObject* Sender);
  void Edit2Click(QObject* Sender);
  void Edit3Click(QObject* Sender);
  void Memo1Click(QObject* Sender);
  void SpeedButton1Click(QObject* Sender);
  void SpeedButton2Click(QObject* Sender);
  void SpeedButton3Click(QObject* Sender);
  // The lesson's keys, wherever the focus is in this window: each presses
  // its button as a click would. Key becomes {} when it was one of them.
  void FormKeyDown(QObject* Sender, QKeyCombination& Key);
  // The lesson as it was before the last Start or Next press of this run;
  // nothing once Stop has ended the run.
  void StepBack(QObject* Sender);
  // Opens or closes the trace table beside the window.
  void ToggleTrace(QObject* Sender);
  // The lesson as it was after the press of a row of the trace table,
  // reached as steps back reach it.
  void TraceRowChosen(int row);
  // Switches the caption strip or predict mode on or off (F3, F6).
  void Switch(Command command);

 protected:
  bool event(QEvent* event) override;
  // The switches' menu, where no control has a menu of its own.
  void contextMenuEvent(QContextMenuEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FocusSink();
  // Where the window's frame would leave part of it off its screen's
  // available area (the taskbar and panels excluded), moves it in; returns
  // where the frame is to be.
  QPoint KeepOnScreen(const QRect& frame);
  // Brings the controls to TheLesson as it now stands.
  void Render();
  // Tells a screen reader what the press changed since `before`.
  void Announce(Command press, const LessonState& before, const std::string& more = {});
  // The trace table as TheTraceView and the lesson stand.
  void RenderTrace();
  // Puts the table's window beside the lesson, or where it hides least of
  // it; the lesson's frame taken at `at` when given, where it is going.
  void PlaceTrace(std::optional<QPoint> at = std::nullopt);
  // The lesson's frame margins, a title bar's until a window manager's are known.
  QMargins FrameMargins() const;
  // The lesson's frame with those margins, at `at` when given, else where it is.
  QRect FrameAt(std::optional<QPoint> at, const QMargins& margins) const;
  // What of the lesson the table is to leave in view, its frame being `frame`.
  QList<QRect> KeptInView(const QRect& frame, const QMargins& margins) const;
  // Whether the open table hides any of that; the frame taken at `at` when given.
  bool TraceHides(std::optional<QPoint> at = std::nullopt) const;
  // The listing's lines, as the window shows them.
  std::string ListingText(int line) const;
  // Tells a screen reader the words, and shows them in the caption strip.
  void Say(const std::string& words);
  // The announcer of the window that has the focus, or had it last.
  Announcer* Speaker() const;
  // Brings the caption strip and the answers to TheSwitches, TheWords and
  // ThePrediction.
  void ShowSwitches();
  // Predict mode's question of that kind, while it waits for its answer.
  const Question* Waiting(Question::Kind kind) const;
  // Judges the answer and tells the verdict.
  void AnswerQuestion(const Answer& answer);
  // A cell clicked while the cells question waits: its part goes round.
  void MarkCell(std::size_t cell);
  // A click on the listing or the program text while the line question
  // waits: the line under it answers.
  void ListingClick(QWidget* widget, const QMouseEvent& event);

  std::unique_ptr<Ui::TForm1> ui;
  std::function<char16_t()> decimalMarkReader_;
  Announcer* announcer_ = nullptr;  // owned by the window, as its controls are
  TraceTable* trace_ = nullptr;     // made when first opened
  CaptionStrip* caption_ = nullptr;  // owned by the window, made when first switched on
  AnswerPanel* answers_ = nullptr;   // made with it
  QSize content_;                    // the window's size without the strip
  bool activated_ = false;
  std::optional<QPoint> placedAt_;  // where the frame was put when first shown
  LessonState shown_;  // what the controls show; at first the start-up lesson of form1.ui
};

// The last window active that is no dialog: the one a modal dialog opened
// over, while it is open and right after it has closed, when no window is
// active yet. Followed from the first TForm1 of the application on.
QWindow* LastActiveWindow();

// The top left corner for `frame`, moved as little as needed to put all of it
// within `area`; where it is larger than the area, its top left corner shows
// (the title bar and the system menu).
QPoint PlaceWithin(const QRect& frame, const QRect& area);

// The lesson's keystroke of a Qt key, if it is one of the lesson's keys;
// the number pad's keys are the same keys.
std::optional<Keystroke> KeystrokeOf(QKeyCombination key);
// The lesson's command of a Qt key.
std::optional<Command> CommandFor(QKeyCombination key);
