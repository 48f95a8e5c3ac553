#include "widgets.h"

#include <QApplication>
#include <QBitmap>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QResource>
#include <QStyle>
#include <QStyleOption>
#include <QStylePainter>
#include <QTextBlock>
#include <QToolButton>

QColor Color(const QWidget* control) { return control->palette().color(control->backgroundRole()); }

namespace {
// One colour for a role in every state of the control.
void SetRoleColor(QWidget* control, QPalette::ColorRole role, const QColor& color) {
  QPalette palette = control->palette();
  for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) palette.setColor(group, role, color);
  control->setPalette(palette);
}
}  // namespace

void SetColor(QWidget* control, const QColor& color) { SetRoleColor(control, control->backgroundRole(), color); }

const QPalette& LessonPalette() {
  static const QPalette pinned = [] {
    QPalette palette = QApplication::palette();
    // Every colour the window's own, so that none follows a later change.
    for (int group = 0; group < QPalette::NColorGroups; ++group)
      for (int role = 0; role < QPalette::NColorRoles; ++role) {
        const auto g = static_cast<QPalette::ColorGroup>(group);
        const auto r = static_cast<QPalette::ColorRole>(role);
        palette.setBrush(g, r, palette.brush(g, r));
      }
    return palette;
  }();
  return pinned;
}

QColor clBtnFace() { return LessonPalette().color(QPalette::Active, QPalette::Window); }
QColor clInfoBk() { return LessonPalette().color(QPalette::Active, QPalette::ToolTipBase); }
QColor clWindowText() { return LessonPalette().color(QPalette::Active, QPalette::WindowText); }

HotTrackTabBar::HotTrackTabBar(QWidget* parent) : QTabBar(parent) { setMouseTracking(true); }

void HotTrackTabBar::changeEvent(QEvent* event) {
  QTabBar::changeEvent(event);
  // Qt names the scroll buttons only as it makes them, and its texts may be
  // read later than that.
  if (event->type() != QEvent::LanguageChange) return;
  const auto name = [this](const QString& button, const char* text) {
    if (auto* found = findChild<QToolButton*>(button, Qt::FindDirectChildrenOnly))
      found->setAccessibleName(QTabBar::tr(text));
  };
  name(QStringLiteral("ScrollLeftButton"), "Scroll Left");
  name(QStringLiteral("ScrollRightButton"), "Scroll Right");
}

void HotTrackTabBar::mouseMoveEvent(QMouseEvent* event) {
  QTabBar::mouseMoveEvent(event);
  setHot(tabAt(event->position().toPoint()));
}

void HotTrackTabBar::leaveEvent(QEvent* event) {
  QTabBar::leaveEvent(event);
  setHot(-1);
}

void HotTrackTabBar::setHot(int index) {
  if (index == hot_) return;
  if (hot_ >= 0 && hot_ < count()) setTabTextColor(hot_, QColor());
  hot_ = index;
  if (hot_ >= 0) setTabTextColor(hot_, palette().color(QPalette::Highlight));
}

PageControl::PageControl(QWidget* parent) : QTabWidget(parent) { setTabBar(new HotTrackTabBar(this)); }

void PageControl::paintEvent(QPaintEvent* event) {
  if (documentMode()) return QTabWidget::paintEvent(event);
  // Qt's raster engine hands any line or fill of more than 96 spans (runs of
  // pixels) to a pool of threads, which it starts on first use: the frame's
  // long lines would start them as the window is first drawn, for a few
  // pixels. So the frame is drawn as the style draws it, in tiles: each a
  // small frame reaching past its tile, clipped to it, so that only the real
  // edges show.
  QStyleOptionTabWidgetFrame option;
  initStyleOption(&option);
  const QRect pane = style()->subElementRect(QStyle::SE_TabWidgetTabPane, &option, this);
  constexpr int kTile = 40, kReach = 8;  // the style's lines lie within a few pixels of the edges
  QStylePainter painter(this);
  const QRect inside = pane.adjusted(kReach, kReach, -kReach, -kReach);
  option.rect = pane;
  painter.setClipRect(inside);  // only the fill, one rectangle, which takes no spans
  painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
  for (int top = pane.top(); top <= pane.bottom(); top += kTile)
    for (int left = pane.left(); left <= pane.right(); left += kTile) {
      const QRect tile = QRect(left, top, kTile, kTile) & pane;
      if (inside.contains(tile)) continue;
      option.rect = tile.adjusted(-kReach, -kReach, kReach, kReach) & pane;
      // Open at the pane's own edges: enlarged, a line there may fall a
      // pixel outside the tile as the screen rounds it.
      const QRect clip = tile.adjusted(left == pane.left() ? -kReach : 0, top == pane.top() ? -kReach : 0,
                                       tile.right() == pane.right() ? kReach : 0,
                                       tile.bottom() == pane.bottom() ? kReach : 0);
      painter.setClipRect(clip);
      painter.drawPrimitive(QStyle::PE_FrameTabWidget, option);
    }
}

BevelPanel::BevelPanel(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Sunken);
  setLineWidth(1);
}

void BevelPanel::setCaption(const QString& caption) {
  caption_ = caption;
  update();
}

void BevelPanel::paintEvent(QPaintEvent* event) {
  QFrame::paintEvent(event);
  if (caption_.isEmpty()) return;
  QPainter painter(this);
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, caption_);
}

OpaqueLabel::OpaqueLabel(QWidget* parent) : QLabel(parent) {
  setBackgroundRole(QPalette::Window);
  setTextFormat(Qt::PlainText);
}

bool OpaqueLabel::event(QEvent* event) {
  // Shown only once the form has set the caption; it is polished earlier,
  // when its page joins the tabs.
  if (event->type() == QEvent::Show) FitCaption();
  return QLabel::event(event);
}

void OpaqueLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) FitCaption();
}

void OpaqueLabel::FitCaption() {
  const int width = text().isEmpty() ? 0 : qRound(Caption().lineAt(0).horizontalAdvance());
  resize(width, height());
}

const QTextLayout& OpaqueLabel::Caption() {
  if (caption_.lineCount() == 1 && caption_.text() == text() && caption_.font() == font()) return caption_;
  caption_.clearLayout();
  caption_.setText(text());
  caption_.setFont(font());
  QTextOption option;
  option.setTextDirection(layoutDirection());
  option.setFlags(QTextOption::IncludeTrailingSpaces);
  caption_.setTextOption(option);
  caption_.setCacheEnabled(true);
  caption_.beginLayout();
  caption_.createLine().setLineWidth(0x01000000);
  caption_.endLayout();
  return caption_;
}

namespace {
// The line at `box`'s top left corner, clipped to the box where it overhangs it.
void DrawLine(QPainter& painter, const QTextLine& line, const QRect& box) {
  const bool clip = !QRectF(box).contains(QRectF(box.topLeft(), QSizeF(line.naturalTextWidth(), line.height())));
  if (clip) {
    painter.save();
    painter.setClipRect(box, Qt::IntersectClip);
  }
  line.draw(&painter, box.topLeft());
  if (clip) painter.restore();
}
}  // namespace

void OpaqueLabel::paintEvent(QPaintEvent*) {
  // Its own background, not Qt's autoFillBackground: a panel whose opaque
  // children Qt cuts out of its clip holds a span list per row and child.
  QPainter painter(this);
  painter.fillRect(rect(), palette().brush(backgroundRole()));
  if (text().isEmpty()) return;
  const QTextLine line = Caption().lineAt(0);
  if (isEnabled()) {
    painter.setPen(palette().color(QPalette::WindowText));
    DrawLine(painter, line, rect());
    return;
  }
  // The active group's colours: the disabled group's would wash the engraving out.
  painter.setPen(palette().color(QPalette::Active, QPalette::Light));
  DrawLine(painter, line, rect().translated(1, 1));
  painter.setPen(palette().color(QPalette::Active, QPalette::Dark));
  DrawLine(painter, line, rect());
}

MemoryCell::MemoryCell(QWidget* parent) : QLineEdit(parent) {
  setBackgroundRole(QPalette::Base);
  SetColor(this, clInfoBk());
  SetRoleColor(this, QPalette::Text, clMaroon());
}

void MemoryCell::setText(const QString& text) {
  QLineEdit::setText(text);
  // The view scrolls to keep the cursor in sight; at the start it shows the sign and the leading digits.
  setCursorPosition(0);
}

void MemoryCell::mouseReleaseEvent(QMouseEvent* event) {
  QLineEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked();
}

Memo::Memo(QWidget* parent) : QPlainTextEdit(parent) {
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setLineWrapMode(QPlainTextEdit::WidgetWidth);
  setWordWrapMode(QTextOption::WordWrap);
  SetRoleColor(this, QPalette::Text, clWindowText());
}

void Memo::appendLine(const QString& line) { appendPlainText(line); }

QStringList Memo::lines() const {
  QStringList result;
  if (document()->isEmpty()) return result;
  for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) result << block.text();
  return result;
}

int Memo::lineAt(QPoint at) const {
  const QTextBlock block = cursorForPosition(at).block();
  const bool on = block.isValid() && blockBoundingGeometry(block).translated(contentOffset()).contains(at);
  return on ? block.blockNumber() + 1 : 0;
}

void Memo::mouseReleaseEvent(QMouseEvent* event) {
  QPlainTextEdit::mouseReleaseEvent(event);
  if (event->button() == Qt::LeftButton) emit clicked();
}

namespace {
// The picture's bottom-left pixel names its transparent colour.
QPixmap KeyedPixmap(const QImage& image) {
  QPixmap pixmap = QPixmap::fromImage(image);
  const QColor key = image.pixelColor(0, image.height() - 1);
  pixmap.setMask(pixmap.createMaskFromColor(key, Qt::MaskInColor));
  return pixmap;
}
}  // namespace

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent) { setFocusPolicy(Qt::NoFocus); }

void PictureButton::setPicture(ButtonPicture picture) {
  // Drawn at build time by the same code: the window neither draws it nor decodes it.
  const QResource raw(QStringLiteral(":/pictures/") + PictureFileName(picture, PictureFile::Raw));
  normal_ = KeyedPixmap(FromRawPicture(QByteArray::fromRawData(reinterpret_cast<const char*>(raw.data()), raw.size())));
  disabled_ = QPixmap();  // greyed when first painted so
  updateGeometry();
  update();
}

QSize PictureButton::sizeHint() const { return normal_.isNull() ? QSize(16, 16) : normal_.size() + QSize(1, 1); }

void PictureButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A pressed button shows its picture one pixel down and right, as a push button sinks.
  const QPoint at = isDown() ? QPoint(1, 1) : QPoint(0, 0);
  if (!isEnabled() && disabled_.isNull() && !normal_.isNull()) {
    QStyleOption option;
    option.initFrom(this);
    disabled_ = style()->generatedIconPixmap(QIcon::Disabled, normal_, &option);
  }
  painter.drawPixmap(at, isEnabled() ? normal_ : disabled_);
}
