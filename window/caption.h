// The step in words: a strip under the window's content that shows what the
// lesson said last, as large as the listing's lines and larger, for the back
// of a classroom.
#pragma once

#include <QLabel>

#include <functional>

#include "switches.h"

// White on black, as subtitles are; the text wraps at word boundaries, and
// a word longer than the strip (a long number) breaks where it must rather
// than being cut. As a label, a screen reader finds its text where it is.
class CaptionStrip : public QLabel {
  Q_OBJECT

 public:
  explicit CaptionStrip(QWidget* parent);
  // At least two lines high, so that the window keeps its size for the
  // usual sentences; more when the text needs them.
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// Shows the strip with the text under the window's content, whose size is
// `content`, and fits the window around both; or hides it and gives the
// window its content's size back.
void ShowCaption(QWidget* window, CaptionStrip* strip, QSize content, bool shown, const QString& text);

// The switches for the mouse: a menu at `at` with the caption strip,
// predict mode and the trace table, ticked as they stand and named with
// their keys; choosing one calls `flip` with its command.
void SwitchMenu(QWidget* parent, QPoint at, const Switches& switches, const std::function<void(Command)>& flip);
