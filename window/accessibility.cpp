#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>

#include "widgets.h"

namespace {
// A panel is heard by its name, or else by its caption.
class PanelAccessible : public QAccessibleWidget {
 public:
  explicit PanelAccessible(BevelPanel* panel) : QAccessibleWidget(panel, QAccessible::Grouping) {}

  QString text(QAccessible::Text t) const override {
    QString text = QAccessibleWidget::text(t);
    if (t == QAccessible::Name && text.isEmpty()) text = static_cast<BevelPanel*>(widget())->caption().trimmed();
    return text;
  }
};

// A memory cell as Qt shows a line edit, but with its text in one run of
// attributes. Qt gives each character an empty run of its own, and a
// screen reader that joins the runs to split a line by language then
// drops the last character: "9,8" for "9,81".
class CellAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit CellAccessible(MemoryCell* cell) : QAccessibleWidget(cell, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType t) override {
    if (t == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(t);
  }

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Value) return cell()->text();
    return QAccessibleWidget::text(t);
  }

  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    state.editable = true;
    state.readOnly = cell()->isReadOnly();
    state.selectableText = true;
    return state;
  }

  void selection(int index, int* start, int* end) const override {
    *start = *end = 0;
    if (index != 0 || !cell()->hasSelectedText()) return;
    *start = cell()->selectionStart();
    *end = *start + cell()->selectionLength();
  }
  int selectionCount() const override { return cell()->hasSelectedText() ? 1 : 0; }
  void addSelection(int start, int end) override { setSelection(0, start, end); }
  void removeSelection(int index) override {
    if (index == 0) cell()->deselect();
  }
  void setSelection(int index, int start, int end) override {
    if (index == 0) cell()->setSelection(start, end - start);
  }
  int cursorPosition() const override { return cell()->cursorPosition(); }
  void setCursorPosition(int position) override { cell()->setCursorPosition(position); }
  QString text(int start, int end) const override { return cell()->text().mid(start, end - start); }
  int characterCount() const override { return int(cell()->text().size()); }
  QRect characterRect(int offset) const override {
    // Where the line edit lays the text out: its contents less its margins
    // and the frame's, from the left edge the cells keep in view.
    const QString text = cell()->text();
    if (offset < 0 || offset >= text.size()) return {};
    const QFontMetrics metrics = cell()->fontMetrics();
    const QRect box = cell()->contentsRect().marginsRemoved(cell()->textMargins());
    const int x = box.left() + 2 + metrics.horizontalAdvance(text.left(offset));
    const QRect local(x, box.center().y() - metrics.height() / 2, metrics.horizontalAdvance(text.at(offset)),
                      metrics.height());
    return QRect(cell()->mapToGlobal(local.topLeft()), local.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    return cell()->cursorPositionAt(cell()->mapFromGlobal(point));
  }
  void scrollToSubstring(int start, int) override { cell()->setCursorPosition(start); }
  QString attributes(int, int* start, int* end) const override {
    *start = 0;
    *end = characterCount();
    return {};
  }

 private:
  MemoryCell* cell() const { return static_cast<MemoryCell*>(widget()); }
};

// The notification is named by its message, which changes with no event of
// its own: it is read when the notification shows itself again.
class AnnouncerAccessible : public QAccessibleWidget {
 public:
  explicit AnnouncerAccessible(Announcer* announcer) : QAccessibleWidget(announcer, QAccessible::Notification) {}

  QString text(QAccessible::Text t) const override {
    if (t == QAccessible::Name) return static_cast<Announcer*>(widget())->message();
    return QAccessibleWidget::text(t);
  }
};

QAccessibleInterface* Roles(const QString& className, QObject* object) {
  if (className == QLatin1String("BevelPanel")) return new PanelAccessible(static_cast<BevelPanel*>(object));
  if (className == QLatin1String("MemoryCell")) return new CellAccessible(static_cast<MemoryCell*>(object));
  if (className == QLatin1String("Announcer")) return new AnnouncerAccessible(static_cast<Announcer*>(object));
  if (className == QLatin1String("TForm1"))
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
  return nullptr;
}
}  // namespace

void InstallAccessibleRoles() {
  static const bool installed = (QAccessible::installFactory(Roles), true);
  (void)installed;
}

Announcer::Announcer(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(0, 0);
  hide();
  window()->installEventFilter(this);
}

void Announcer::Announce(const QString& message) {
  message_ = message;
  pending_ = !message.isEmpty();
  if (pending_ && window()->isActiveWindow()) Speak();
}

bool Announcer::eventFilter(QObject*, QEvent* event) {
  // Queued, to come after the focus that the window's activation restores.
  if (event->type() == QEvent::WindowActivate && pending_)
    QMetaObject::invokeMethod(this, &Announcer::Speak, Qt::QueuedConnection);
  return false;
}

void Announcer::Speak() {
  if (!pending_) return;
  pending_ = false;
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
  QAccessibleAnnouncementEvent event(parentWidget(), message_);
  QAccessible::updateAccessibility(&event);
#else
  // Qt announces both changes of visibility; the second makes the message heard.
  setVisible(false);
  setVisible(true);
#endif
  emit announced(message_);
}
