// The few controls whose look or events Qt does not offer as they are.
// Each is promoted from its Qt base class in form1.ui.
#pragma once

#include <QAbstractButton>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTextLayout>

#include "pictures.h"

// The one way the walk-through colours a control: the background role of
// its palette, which an opaque label fills and an edit box uses as its base.
QColor Color(const QWidget* control);
void SetColor(QWidget* control, const QColor& color);

// The application's palette as it was when the lesson first asked for it:
// the window keeps it, so that a theme changed later (a dark mode switched
// on) neither recolours part of the window nor leaves black text on a dark
// background.
const QPalette& LessonPalette();

// The named colours of the lesson. The system ones come from the lesson's
// palette, so they follow the style in use.
QColor clBtnFace();
QColor clInfoBk();
QColor clWindowText();
inline QColor clMaroon() { return {128, 0, 0}; }
inline QColor clYellow() { return {255, 255, 0}; }
inline QColor clLime() { return {0, 255, 0}; }
inline QColor clLightOrange() { return {255, 170, 127}; }

// Tabs whose caption is drawn in the highlight colour while the mouse is over it.
class HotTrackTabBar : public QTabBar {
  Q_OBJECT

 public:
  explicit HotTrackTabBar(QWidget* parent = nullptr);

 protected:
  void changeEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  void setHot(int index);
  int hot_ = -1;
};

// A tab widget with hot-tracked tabs.
class PageControl : public QTabWidget {
  Q_OBJECT

 public:
  explicit PageControl(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// A panel with a lowered outer bevel and an optional centred caption.
class BevelPanel : public QFrame {
  Q_OBJECT
  Q_PROPERTY(QString caption READ caption WRITE setCaption)

 public:
  explicit BevelPanel(QWidget* parent = nullptr);
  QString caption() const { return caption_; }
  void setCaption(const QString& caption);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString caption_;
};

// A label that paints its whole rectangle in its own colour and is as wide
// as its caption in its font, so a highlight covers exactly the caption's
// extent, leading blanks included, whichever font stands in. It sizes itself
// when it is first shown and when its font changes; its position and height
// are the form's. Disabled, its text is engraved: once in the light colour
// one pixel right and down, once in place in the shadow colour.
class OpaqueLabel : public QLabel {
  Q_OBJECT

 public:
  explicit OpaqueLabel(QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void FitCaption();
  // The caption laid out in the label's font, as QPainter::drawText lays out
  // a single line: the label takes its width from it and draws it, engraved
  // twice, without shaping the text anew each time.
  const QTextLayout& Caption();

  QTextLayout caption_;
};

// A memory cell: a read-only edit box on the tooltip background that tells
// when the mouse button is released over it.
class MemoryCell : public QLineEdit {
  Q_OBJECT

 public:
  explicit MemoryCell(QWidget* parent = nullptr);
  // A text too long for the cell shows from its first character, as an edit
  // box filled by a program does; QLineEdit would show its end.
  void setText(const QString& text);

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A read-only multi-line edit that wraps at word boundaries without scroll
// bars; the screen appends lines to it.
class Memo : public QPlainTextEdit {
  Q_OBJECT

 public:
  explicit Memo(QWidget* parent = nullptr);
  void appendLine(const QString& line);
  QStringList lines() const;
  // The line (1 for the first) whose text is at the viewport's point; 0 for none.
  int lineAt(QPoint at) const;

 signals:
  void clicked();

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override;
};

// A button that is nothing but its picture. It never takes the focus; the
// picture's key colour is transparent and a disabled button shows it greyed.
class PictureButton : public QAbstractButton {
  Q_OBJECT

 public:
  explicit PictureButton(QWidget* parent = nullptr);
  void setPicture(ButtonPicture picture);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QPixmap normal_;
  QPixmap disabled_;
};
