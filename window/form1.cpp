// TForm1: the window made from form1.ui, its focus rule, the walk-through's
// handlers (each makes its press on the lesson and renders it) and the
// lesson's keys.
#include "form1.h"

#include <QAbstractButton>
#include <QApplication>
#include <QContextMenuEvent>
#include <QEvent>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <array>
#include <optional>

#include "accessibility.h"
#include "announcement.h"
#include "caption.h"
#include "guard.h"
#include "lesson.h"
#include "look.h"
#include "numbers.h"
#include "pictures.h"
#include "placement.h"
#include "predict.h"
#include "prompt.h"
#include "regional.h"
#include "trace.h"
#include "tracetable.h"
#include "switches.h"
#include "ui_form1.h"
#include "widgets.h"

namespace {
// The lesson speaks UTF-8; Qt speaks UTF-16.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// Where the window's frame opens, wherever all of it fits on the screen.
constexpr QPoint kPlace(192, 114);

// Designer fonts carry only point sizes; the layout gives character heights
// in pixels, so form1.ui names them in a "fontPixelSize" property. Each is
// applied the moment setupUi sets it, right after the control's own font and
// before its children exist: an edit box lays its text out on every font
// change, and every size it passes through would load a font of its own.
// For the same reason a control hears of setupUi's font only once it has its
// size: the change to the font without it is held back, and told at the end
// if no size followed. A family that is not installed is written as the one
// it will be drawn in, which Qt then finds without a search.
class PixelSizes : public QObject {
 public:
  PixelSizes() { qApp->installEventFilter(this); }
  ~PixelSizes() override {
    qApp->removeEventFilter(this);
    for (const QPointer<QWidget>& widget : heldBack_) {
      if (!widget) continue;
      QEvent change(QEvent::FontChange);
      QCoreApplication::sendEvent(widget, &change);
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!watched->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FontChange) {
      if (sizing_) {
        heldBack_.removeAll(widget);
        return false;
      }
      if (!heldBack_.contains(widget)) heldBack_.append(widget);
      return true;
    }
    if (event->type() != QEvent::DynamicPropertyChange) return false;
    const QByteArray name = static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName();
    if (name != "fontPixelSize") return false;
    QFont font = widget->font();
    font.setFamily(InstalledFamily(font.family()));
    font.setPixelSize(widget->property(name).toInt());
    sizing_ = true;
    widget->setFont(font);
    sizing_ = false;
    return false;
  }

 private:
  QList<QPointer<QWidget>> heldBack_;
  bool sizing_ = false;
};

// Any setFont on the application stops Qt renewing its font from the
// system's settings; a theme change renews it here instead, as Qt would.
class SystemFontFollower : public QObject {
 public:
  explicit SystemFontFollower(QObject* application) : QObject(application) { application->installEventFilter(this); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::ThemeChange && watched->isWindowType())
      QGuiApplication::setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    return false;
  }
};

// An edit box lays its empty text out in the application's font the moment
// it is made, before it has a font of its own: the platform's face would be
// loaded for that alone. So while the window is built, the application's
// font is the tabs' (as form1.ui gives it), which is loaded anyway; then the
// platform's comes back. QGuiApplication's setFont, not QApplication's,
// which would drop the fonts a theme gives classes of widgets.
class InterimApplicationFont {
 public:
  InterimApplicationFont() : platform_(QGuiApplication::font()) {
    // Set by someone else, it is left alone.
    if (platform_ != QFontDatabase::systemFont(QFontDatabase::GeneralFont)) return;
    static QPointer<SystemFontFollower> follower;
    if (!follower) follower = new SystemFontFollower(QCoreApplication::instance());
    QFont tabs = platform_;
    tabs.setFamily(InstalledFamily(QStringLiteral("Arial")));
    tabs.setPixelSize(13);
    tabs.setStyleStrategy(QFont::NoFontMerging);
    QGuiApplication::setFont(tabs);
    interim_ = true;
  }
  ~InterimApplicationFont() {
    if (interim_) QGuiApplication::setFont(platform_);
  }
  InterimApplicationFont(const InterimApplicationFont&) = delete;
  InterimApplicationFont& operator=(const InterimApplicationFont&) = delete;

 private:
  const QFont platform_;
  bool interim_ = false;
};

QPointer<QWindow>& LastActive() {
  static QPointer<QWindow> window;
  return window;
}

void FollowActiveWindow() {
  static QPointer<QCoreApplication> following;
  if (following == QCoreApplication::instance()) return;
  following = QCoreApplication::instance();
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow* window) {
    if (window && window->type() == Qt::Window) LastActive() = window;
  });
}

template <class Control, class Signal>
void Handle(TForm1* form, Control* control, Signal signal, void (TForm1::*handler)(QObject*)) {
  QObject::connect(control, signal, form, [form, control, handler] {
    RunGuarded([&] { (form->*handler)(control); });
  });
}
}  // namespace

TForm1::TForm1(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(std::make_unique<Ui::TForm1>()),
      decimalMarkReader_(SystemDecimalMark) {
  // Before any control exists, so that a screen reader meets each with its role.
  InstallAccessibleRoles();
  // The colours it opens with stay, whatever the theme does later.
  setPalette(LessonPalette());
  {
    const InterimApplicationFont interimFont;
    const PixelSizes pixelSizes;
    ui->setupUi(this);
  }
  move(kPlace);
  setWindowIcon(QIcon(QPixmap::fromImage(AppIconImage())));

  Handle(this, ui->Edit1, &MemoryCell::clicked, &TForm1::Edit1Click);
  Handle(this, ui->Edit2, &MemoryCell::clicked, &TForm1::Edit2Click);
  Handle(this, ui->Edit3, &MemoryCell::clicked, &TForm1::Edit3Click);
  Handle(this, ui->Memo1, &Memo::clicked, &TForm1::Memo1Click);
  Handle(this, ui->SpeedButton1, &QAbstractButton::clicked, &TForm1::SpeedButton1Click);
  Handle(this, ui->SpeedButton2, &QAbstractButton::clicked, &TForm1::SpeedButton2Click);
  Handle(this, ui->SpeedButton3, &QAbstractButton::clicked, &TForm1::SpeedButton3Click);
  QApplication::instance()->installEventFilter(this);
  FollowActiveWindow();

  // Each button names its keys, as the keys' table has them.
  ui->SpeedButton1->setToolTip(Q("Почати: " + KeyNames(Command::Start)));
  ui->SpeedButton2->setToolTip(
      Q("Наступний крок: " + KeyNames(Command::Next) + ". Крок назад: " + KeyNames(Command::Back)));
  ui->SpeedButton3->setToolTip(Q("Зупинити: " + KeyNames(Command::Stop)));
  // A screen reader hears the keys of a button, and the lesson's name where
  // the focus rests, not an empty edit field.
  for (QWidget* button : {ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3})
    button->setAccessibleDescription(button->toolTip());
  ui->Edit4->setAccessibleName(windowTitle());
  // The arrow keys read the screen and the program text line by line.
  // After setupUi: setReadOnly resets the flags.
  for (Memo* memo : {ui->Memo1, ui->Memo2})
    memo->setTextInteractionFlags(memo->textInteractionFlags() | Qt::TextSelectableByKeyboard);
  announcer_ = new Announcer(this);
  content_ = size();
  ShowSwitches();
  Render();  // the lesson as it stands, when it is not at its start
}

TForm1::~TForm1() = default;

void TForm1::SetDecimalMarkReader(std::function<char16_t()> reader) { decimalMarkReader_ = std::move(reader); }

bool TForm1::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  switch (event->type()) {
    case QEvent::WindowActivate:
      // Only the first activation; later ones return the focus to where it was.
      if (!activated_) {
        activated_ = true;
        // A window manager's frame is known by now: unless the window has
        // been moved meanwhile, it is fitted with it. Put there with its
        // frame unknown, the window's client area is where its frame was to be.
        std::optional<QPoint> at;
        if (placedAt_ && (frameGeometry().topLeft() == *placedAt_ || geometry().topLeft() == *placedAt_))
          at = KeepOnScreen(frameGeometry());
        // Opened with the window, the table was placed before its frame was known.
        if (trace_ && trace_->isVisible()) PlaceTrace(at);
        RunGuarded([this] { FormActivate(this); });
      }
      break;
    case QEvent::LocaleChange:
      RunGuarded([this] { SetDecimalMark(decimalMarkReader_()); });
      break;
    case QEvent::Show:
      // Once, before the window appears. The frame's size is known by now
      // where the platform draws the frame (its position only once the
      // platform reports back); a window manager's, once it has the window.
      if (!placedAt_) placedAt_ = KeepOnScreen(QRect(kPlace, frameGeometry().size()));
      RunGuarded([this] { RenderTrace(); });  // opened from the command line
      break;
    default:
      break;
  }
  return handled;
}

QPoint TForm1::KeepOnScreen(const QRect& frame) {
  const QScreen* on = screen();
  if (!on) return frame.topLeft();
  const QPoint at = PlaceWithin(frame, on->availableGeometry());
  if (at != frame.topLeft()) move(at);
  return at;
}

QPoint PlaceWithin(const QRect& frame, const QRect& area) {
  // The far edge first, then the near one, which wins where the frame is the larger.
  const auto axis = [](int at, int size, int from, int length) { return std::max(from, std::min(at, from + length - size)); };
  return {axis(frame.x(), frame.width(), area.x(), area.width()), axis(frame.y(), frame.height(), area.y(), area.height())};
}

void TForm1::FocusSink() { ui->Edit4->setFocus(Qt::OtherFocusReason); }

void TForm1::FormActivate(QObject*) { FocusSink(); }
void TForm1::Edit1Click(QObject*) {
  FocusSink();
  MarkCell(LessonState::G);
}
void TForm1::Edit2Click(QObject*) {
  FocusSink();
  MarkCell(LessonState::M);
}
void TForm1::Edit3Click(QObject*) {
  FocusSink();
  MarkCell(LessonState::F);
}
void TForm1::Memo1Click(QObject*) { FocusSink(); }

// The walk-through's handlers: each makes its press on the lesson and then
// shows the lesson as it now stands. Only the changes since the last
// rendering reach the controls, so a screen reader hears only those.
namespace {
// The text labels of the lines that light up, lines 5 to 8.
struct LitLine {
  int number;
  QLabel* label;
};
std::array<LitLine, 4> Lines(const Ui::TForm1& ui) {
  return {{{5, ui.Label11}, {6, ui.Label12}, {7, ui.Label14}, {8, ui.Label16}}};
}
std::array<MemoryCell*, 3> Cells(const Ui::TForm1& ui) { return {ui.Edit1, ui.Edit2, ui.Edit3}; }
// The number labels of the listing's lines 1 to 9, each as high as its line.
std::array<QLabel*, 9> LineNumbers(const Ui::TForm1& ui) {
  return {ui.Label1, ui.Label2, ui.Label3, ui.Label4, ui.Label9, ui.Label10, ui.Label13, ui.Label15, ui.Label17};
}

bool StartsWith(const std::vector<std::string>& lines, const std::vector<std::string>& start) {
  return start.size() <= lines.size() && std::equal(start.begin(), start.end(), lines.begin());
}

}  // namespace

void TForm1::Render() {
  const Lesson& now = TheLesson;
  for (const LitLine& line : Lines(*ui)) {
    const bool lit = now.litLine == line.number;
    if (lit != (shown_.litLine == line.number)) Show(line.label, LineLook(lit));
  }
  for (size_t i = 0; i < now.cells.size(); ++i) {
    MemoryCell* cell = Cells(*ui)[i];
    if (now.cells[i].text != shown_.cells[i].text) cell->setText(Q(now.cells[i].text));
    if (now.cells[i].role != shown_.cells[i].role) Show(cell, CellLook(now.cells[i].role));
  }
  if (now.screen != shown_.screen) {
    // Printing appends; anything else starts the screen afresh.
    std::size_t kept = shown_.screen.size();
    if (!StartsWith(now.screen, shown_.screen)) {
      ui->Memo1->clear();
      kept = 0;
    }
    for (std::size_t i = kept; i < now.screen.size(); ++i) ui->Memo1->appendLine(Q(now.screen[i]));
  }
  ui->SpeedButton1->setEnabled(now.startEnabled);
  ui->SpeedButton2->setEnabled(now.nextEnabled);
  shown_ = now;
  RenderTrace();
}

std::string TForm1::ListingText(int number) const {
  for (const LitLine& lit : Lines(*ui))
    if (lit.number == number) return lit.label->text().toStdString();
  return std::string();
}

void TForm1::Announce(Command press, const LessonState& before, const std::string& more) {
  std::string words = Announcement(press, before, TheLesson, [this](int line) { return ListingText(line); });
  if (!more.empty()) words += ". " + more;
  Say(words);
}

Announcer* TForm1::Speaker() const {
  // The table's window speaks for the lesson while it has the focus, and
  // right after a dialog opened over it, before it is active again.
  return trace_ && trace_->isVisible() && LastActiveWindow() == trace_->windowHandle() ? trace_->announcer()
                                                                                     : announcer_;
}

void TForm1::Say(const std::string& words) {
  // A press that changed nothing says nothing, and the strip keeps its words.
  if (!words.empty()) TheWords = words;
  ShowSwitches();
  Speaker()->Announce(Q(words));
}

void TForm1::ShowSwitches() {
  // Made when first switched on: until then the window, and what a screen
  // reader finds in it, are as they always were.
  if (!caption_) {
    if (!TheSwitches.caption && !TheSwitches.predict) return;
    caption_ = new CaptionStrip(this);
    answers_ = new AnswerPanel(this);
    connect(answers_, &AnswerPanel::answered, this,
            [this](const Answer& answer) { RunGuarded([&] { AnswerQuestion(answer); }); });
    connect(answers_, &AnswerPanel::cellsAnswered, this,
            [this] { RunGuarded([&] { AnswerQuestion(ThePrediction.Chosen()); }); });
    connect(answers_, &AnswerPanel::chose, this, [this](std::size_t cell, Role role) {
      ThePrediction.Choose(cell, role);
      answers_->ShowChosen(ThePrediction.Chosen());
    });
  }
  // Where the lesson grows under the table, which left all of it in view,
  // the table moves clear again; put or moved over the lesson, it stays.
  const bool hidBefore = TraceHides();
  ShowCaption(this, caption_, content_, TheSwitches.caption || TheSwitches.predict, Q(TheWords));
  const bool answering = TheSwitches.predict && ThePrediction.Asked() && !ThePrediction.Answered();
  const bool focusThere = answers_->isAncestorOf(QApplication::focusWidget());
  ShowAnswers(this, answers_, answering ? ThePrediction.Asked() : nullptr);
  if (answering) answers_->ShowChosen(ThePrediction.Chosen());
  if (focusThere && !answering) FocusSink();
  // Grown, the window keeps all of its frame on the screen.
  std::optional<QPoint> at;
  if (isVisible() && height() > content_.height()) at = KeepOnScreen(frameGeometry());
  if (!hidBefore && TraceHides(at)) PlaceTrace(at);
}

const Question* TForm1::Waiting(Question::Kind kind) const {
  const Question* question = ThePrediction.Asked();
  const bool waits = TheSwitches.predict && answers_ && question && !ThePrediction.Answered();
  return waits && question->kind == kind ? question : nullptr;
}

void TForm1::AnswerQuestion(const Answer& answer) {
  const Verdict verdict = ThePrediction.Judge(answer);
  ShowSwitches();
  Say(verdict.words);
}

void TForm1::MarkCell(std::size_t cell) {
  if (!Waiting(Question::Kind::Cells)) return;
  const Role role = ThePrediction.Mark(cell);
  answers_->ShowChosen(ThePrediction.Chosen());
  const QString name = Cells(*ui)[cell]->accessibleName();
  Speaker()->Announce(role == Role::Rest ? name + QStringLiteral(" не вибрано")
                                         : QStringLiteral("Вибрано: ") + name +
                                               (role == Role::Read ? QStringLiteral(" читання") : QStringLiteral(" запис")));
}

void TForm1::ListingClick(QWidget* widget, const QMouseEvent& event) {
  if (event.button() != Qt::LeftButton || !Waiting(Question::Kind::Line)) return;
  std::optional<int> line;
  if (widget == ui->Panel1 || ui->Panel1->isAncestorOf(widget)) {
    // Anywhere across a line's row: its number, its text or beside them.
    const int y = ui->Panel1->mapFromGlobal(event.globalPosition().toPoint()).y();
    const std::array<QLabel*, 9> numbers = LineNumbers(*ui);
    for (std::size_t i = 0; i < numbers.size(); ++i) {
      // A row reaches down to the next one, leaving no gap between them.
      const int bottom = i + 1 < numbers.size() ? numbers[i + 1]->y() : numbers[i]->geometry().bottom() + 1;
      if (y >= numbers[i]->y() && y < bottom) line = static_cast<int>(i) + 1;
    }
  } else if (widget == ui->Memo2->viewport()) {
    if (const int at = ui->Memo2->lineAt(event.position().toPoint())) line = at;
  }
  if (line) AnswerQuestion(*line);
}

void TForm1::Switch(Command command) {
  const std::string words = Flip(TheSwitches, command);
  if (!TheSwitches.predict) ThePrediction.Drop();
  ShowSwitches();
  Speaker()->Announce(Q(words));
}

void TForm1::RenderTrace() {
  if (!TheTraceView.open) {
    if (trace_) trace_->hide();
    return;
  }
  // Shown with the window, not before it.
  if (!isVisible()) return;
  if (!trace_) {
    trace_ = new TraceTable(this, [this](int number) { return ListingText(number); });
    connect(trace_, &TraceTable::rowChosen, this, [this](int row) { RunGuarded([&] { TraceRowChosen(row); }); });
    connect(trace_, &TraceTable::closeRequested, this, [this] { RunGuarded([&] { ToggleTrace(trace_); }); });
  }
  trace_->Render(TheLesson);
  if (!trace_->isVisible()) {
    PlaceTrace();
    // The window keeps the focus when both open at once; F4 gives it to the table.
    trace_->setAttribute(Qt::WA_ShowWithoutActivating, !isActiveWindow());
    trace_->show();
    if (isActiveWindow()) trace_->activateWindow();
  }
}

QMargins TForm1::FrameMargins() const {
  QMargins margins = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  // Not framed yet by a window manager: a title bar as the style draws one.
  if (margins.isNull()) margins.setTop(style()->pixelMetric(QStyle::PM_TitleBarHeight));
  return margins;
}

QRect TForm1::FrameAt(std::optional<QPoint> at, const QMargins& margins) const {
  return {at.value_or(frameGeometry().topLeft()), size().grownBy(margins)};
}

QList<QRect> TForm1::KeptInView(const QRect& frame, const QMargins& margins) const {
  const QPoint client = frame.topLeft() + QPoint(margins.left(), margins.top());
  // What the lesson shows of a step, its buttons, and its title bar, by
  // which it is moved from under the table, which is kept above it.
  QList<QRect> kept{QRect(frame.left(), frame.top(), frame.width(), margins.top())};
  QList<QWidget*> parts{ui->SpeedButton1, ui->SpeedButton2, ui->SpeedButton3, ui->Edit1, ui->Edit2, ui->Edit3};
  for (const LitLine& line : Lines(*ui)) parts << line.label;
  for (QWidget* shown : {static_cast<QWidget*>(caption_), static_cast<QWidget*>(answers_)})
    if (shown && !shown->isHidden()) parts << shown;
  for (const QWidget* part : parts) kept << QRect(client + part->mapTo(this, QPoint()), part->size());
  return kept;
}

bool TForm1::TraceHides(std::optional<QPoint> at) const {
  if (!trace_ || !trace_->isVisible()) return false;
  const QMargins margins = FrameMargins();
  const QRect frame = FrameAt(at, margins);
  const QRect table = trace_->frameGeometry();
  const QList<QRect> kept = KeptInView(frame, margins);
  return std::any_of(kept.begin(), kept.end(), [&](const QRect& part) { return table.intersects(part); });
}

void TForm1::PlaceTrace(std::optional<QPoint> at) {
  const QScreen* on = screen();
  if (!on) return;
  // Positions from the frame and its margins, which a move sets at once,
  // where the window's own geometry follows only once the platform reports back.
  const QMargins margins = FrameMargins();
  const QRect frame = FrameAt(at, margins);
  // The table's frame is the lesson's kind until it has one of its own.
  const QWindow* own = trace_->windowHandle();
  const QMargins tableMargins = own && !own->frameMargins().isNull() ? own->frameMargins() : margins;
  const QRect place = PlaceBeside(frame, KeptInView(frame, margins), TraceTable::kPreferred.grownBy(tableMargins),
                                  TraceTable::kCompact.grownBy(tableMargins), on->availableGeometry());
  trace_->resize(place.size().shrunkBy(tableMargins));
  trace_->move(place.topLeft());
}

void TForm1::ToggleTrace(QObject*) {
  TheTraceView.open = !TheTraceView.open;
  RenderTrace();
  if (!TheTraceView.open) activateWindow();
}

void TForm1::TraceRowChosen(int row) {
  // The last row is where the lesson stands: no step back, so a question
  // predict mode has asked goes on waiting.
  if (row < 0 || static_cast<std::size_t>(row) + 1 >= TheLesson.History().size()) return;
  const Lesson before = TheLesson;
  BackToRow(TheLesson, static_cast<std::size_t>(row));
  ThePrediction.Drop();  // as a step back withdraws the question
  Render();
  Announce(Command::Back, before);
}

void TForm1::StepBack(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Back();
  ThePrediction.Drop();
  Render();
  ShowSwitches();
  Announce(Command::Back, before);
}

void TForm1::SpeedButton1Click(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Start();
  ThePrediction.Reset();
  Render();
  Announce(Command::Start, before);
}

void TForm1::SpeedButton2Click(QObject*) {
  // The dialog opens over the window as the step has left it so far: line 6 lit.
  const AskText ask = [this](const std::string& caption, const std::string& prompt, const std::string& defaultText) {
    Render();
    return PromptText(Q(caption), Q(prompt), Q(defaultText)).toStdString();
  };
  // Predict mode: each press asks the step's next question; the press
  // after its last shows the step, with the input its value question was
  // given. A step whose input fails asks no more and goes on at once.
  const bool predict = TheSwitches.predict;
  if (predict) {
    if (ThePrediction.Ask(TheLesson, ask, [this](int line) { return ListingText(line); })) {
      ShowSwitches();
      Say(ThePrediction.Words());
      return;
    }
  }
  const Lesson before = TheLesson;
  try {
    TheLesson.Next(predict ? ThePrediction.Input() : ask);
  } catch (...) {
    // What the step did before its error shows; the shell reports the
    // error, and its box is what a screen reader says.
    if (predict) ThePrediction.Drop();
    Render();
    if (predict) ShowSwitches();
    throw;
  }
  Render();
  if (!predict) return Announce(Command::Next, before);
  const std::string count = ThePrediction.Reveal(TheLesson);
  Announce(Command::Next, before, count);
}

void TForm1::SpeedButton3Click(QObject*) {
  const Lesson before = TheLesson;
  TheLesson.Stop();
  ThePrediction.Reset();
  Render();
  ShowSwitches();
  FocusSink();
  Announce(Command::Stop, before);
}

// The lesson's keys: the ones a Pascal IDE's debugger and a presenter remote
// use. They work wherever the focus is in the window, on either tab, and do
// nothing while a modal dialog is open.
std::optional<Keystroke> KeystrokeOf(QKeyCombination key) {
  static const struct {
    Qt::Key qt;
    Key key;
  } kKeys[] = {{Qt::Key_F2, Key::F2},         {Qt::Key_F3, Key::F3},         {Qt::Key_F4, Key::F4},
               {Qt::Key_F5, Key::F5},         {Qt::Key_F6, Key::F6},         {Qt::Key_F7, Key::F7},
               {Qt::Key_F8, Key::F8},         {Qt::Key_F9, Key::F9},         {Qt::Key_Escape, Key::Escape},
               {Qt::Key_PageUp, Key::PageUp}, {Qt::Key_PageDown, Key::PageDown}};
  const Qt::KeyboardModifiers mods = key.keyboardModifiers();
  for (const auto& row : kKeys)
    if (row.qt == key.key())
      return Keystroke{row.key, mods.testFlag(Qt::ControlModifier), mods.testFlag(Qt::ShiftModifier),
                       (mods & ~(Qt::ControlModifier | Qt::ShiftModifier | Qt::KeypadModifier)) != 0};
  return std::nullopt;
}

std::optional<Command> CommandFor(QKeyCombination key) {
  const std::optional<Keystroke> stroke = KeystrokeOf(key);
  return stroke ? CommandFor(*stroke) : std::nullopt;
}

void TForm1::FormKeyDown(QObject*, QKeyCombination& Key) {
  const std::optional<Command> command = CommandFor(Key);
  if (!command) return;
  Key = QKeyCombination();
  const std::optional<Command> press = PressFor(*command, TheLesson);
  if (!press) return;
  switch (*press) {
    case Command::Start: ui->SpeedButton1->click(); break;
    case Command::Next: ui->SpeedButton2->click(); break;
    case Command::Stop: ui->SpeedButton3->click(); break;
    case Command::Forward: break;  // PressFor has made it Start or Next
    case Command::Back: StepBack(this); break;
    case Command::Trace: ToggleTrace(this); break;
    case Command::Caption:
    case Command::Predict: Switch(*press); break;
  }
}

void TForm1::contextMenuEvent(QContextMenuEvent* event) {
  SwitchMenu(this, event->globalPos(), TheSwitches, [this](Command command) {
    RunGuarded([&] { command == Command::Trace ? ToggleTrace(this) : Switch(command); });
  });
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type == QEvent::MouseButtonRelease) {
    // A line of the listing, clicked while predict mode asks for one.
    if (auto* widget = qobject_cast<QWidget*>(watched); widget && widget->window() == this)
      RunGuarded([&] { ListingClick(widget, *static_cast<QMouseEvent*>(event)); });
    return false;
  }
  if (type == QEvent::ToolTip && watched == ui->SpeedButton2) {
    // The table's key joins the tip on sight only: a screen reader hears the button as it always has.
    const QString tip = ui->SpeedButton2->toolTip() + Q(". Трасувальна таблиця: " + KeyNames(Command::Trace) +
                                                        ". Підпис кроку: " + KeyNames(Command::Caption) +
                                                        ". Передбач: " + KeyNames(Command::Predict));
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), tip, ui->SpeedButton2);
    return true;
  }
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  // Keys reach the window's focused control before the window; the filter
  // sits on the application so that a memo's or the tab bar's own use of
  // Page Up and Page Down never comes first. The trace table's window takes
  // the lesson's keys as this one does.
  auto* widget = qobject_cast<QWidget*>(watched);
  const bool ours = widget && (widget->window() == this || (trace_ && widget->window() == trace_));
  if (!ours || QApplication::activeModalWidget()) return false;
  QKeyCombination key = static_cast<QKeyEvent*>(event)->keyCombination();
  if (type == QEvent::ShortcutOverride) {
    // Claiming the override keeps any shortcut from taking the key first.
    if (!CommandFor(key)) return false;
  } else {
    RunGuarded([&] { FormKeyDown(this, key); });
    if (key != QKeyCombination()) return false;
  }
  event->accept();
  return true;
}

QWindow* LastActiveWindow() { return LastActive(); }
