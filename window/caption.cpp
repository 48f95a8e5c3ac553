/*
 * Measures, paints and places a strip of wrapped text under a window's content, and opens a menu
 * of switches. Measuring and painting both go through LayOut with the same font and inner width,
 * so the height fits the lines drawn. ShowCaption sets the text before it asks for the height,
 * then sizes the window around the strip. SwitchMenu reads the states for its ticks and leaves
 * changing them to its callback.
 */
#include "caption.h"

#include <QMenu>
#include <QPainter>
#include <QTextLayout>
#include <QtMath>

#include <algorithm>

#include "trace.h"

namespace {
constexpr int kPixelSize = 30;  // the cells' values are 32, the listing's lines 24
constexpr int kMarginX = 12;
constexpr int kMarginY = 6;
constexpr int kMinLines = 2;

QTextOption Wrapping() {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  return option;
}

// Lays the text out in lines of the given width, one below the other;
// returns the height they take.
qreal LayOut(QTextLayout& layout, qreal width) {
  layout.setTextOption(Wrapping());
  qreal y = 0;
  layout.beginLayout();
  // Each line needs its width before its height is known; an invalid line means the text has run
  // out.
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  return y;
}
}  // namespace

CaptionStrip::CaptionStrip(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("CaptionStrip"));
  QFont big(QStringLiteral("Arial"));
  big.setStyleStrategy(QFont::NoFontMerging);
  big.setPixelSize(kPixelSize);
  big.setBold(true);
  setFont(big);
  setAutoFillBackground(true);
  QPalette colours = palette();
  // Set for all three groups, so that the strip stays white on black in an inactive or disabled
  // window.
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    colours.setColor(group, QPalette::Window, Qt::black);
    colours.setColor(group, QPalette::WindowText, Qt::white);
  }
  setPalette(colours);
  setTextFormat(Qt::PlainText);
  setWordWrap(true);
  setAccessibleName(QStringLiteral("Підпис кроку"));
  setToolTip(QStringLiteral("Підпис кроку: F3 вмикає й вимикає"));
  hide();
}

// The margins come off the width before wrapping and go onto the height after it. With a line
// spacing of 34, one line of text still gets 2 * 34 + 2 * 6 = 80 pixels.
int CaptionStrip::heightForWidth(int width) const {
  QTextLayout layout(text(), font());
  const qreal lines = LayOut(layout, width - 2 * kMarginX);
  const int least = kMinLines * QFontMetrics(font()).lineSpacing();
  return std::max(least, qCeil(lines)) + 2 * kMarginY;
}

QSize CaptionStrip::sizeHint() const {
  const int width = parentWidget() ? parentWidget()->width() : 800;
  return {width, heightForWidth(width)};
}

void CaptionStrip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  QTextLayout layout(text(), font());
  LayOut(layout, width() - 2 * kMarginX);
  layout.draw(&painter, QPointF(kMarginX, kMarginY));
}

void ShowCaption(QWidget* window, CaptionStrip* strip, QSize content, bool shown, const QString& text) {
  if (!shown) {
    strip->hide();
    window->setFixedSize(content);
    return;
  }
  strip->setText(text);
  const int height = strip->heightForWidth(content.width());
  // For content of 600 by 400 and a strip 80 high, the strip starts at y = 400 and the window
  // becomes 600 by 480.
  strip->setGeometry(0, content.height(), content.width(), height);
  window->setFixedSize(content.width(), content.height() + height);
  strip->show();
}

void SwitchMenu(QWidget* parent, QPoint at, const Switches& switches, const std::function<void(Command)>& flip) {
  QMenu menu(parent);
  menu.setObjectName(QStringLiteral("SwitchMenu"));
  menu.setToolTipsVisible(true);
  const struct {
    Command command;
    const char* text;
    bool on;
  } rows[] = {{Command::Caption, "Підпис кроку", switches.caption},
              {Command::Predict, "Передбач", switches.predict},
              {Command::Trace, "Трасувальна таблиця", TheTraceView.open}};
  for (const auto& row : rows) {
    const QString keys = QString::fromStdString(KeyNames(row.command));
    // QMenu sets what follows the tab in its shortcut column; no shortcut is registered by it.
    QAction* action = menu.addAction(QString::fromUtf8(row.text) + u'\t' + keys);
    action->setCheckable(true);
    action->setChecked(row.on);
    action->setToolTip(QString::fromUtf8(row.text) + QStringLiteral(": ") + keys);
    // The callback and the row's command are captured by value, so the connection holds no
    // reference to the loop's row.
    QObject::connect(action, &QAction::triggered, parent, [flip, command = row.command] { flip(command); });
  }
  menu.exec(at);
}
