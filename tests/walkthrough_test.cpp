// The walk-through driven through the real window: mouse clicks on the
// picture buttons and keys, the input dialog answered as a learner would,
// and what the window then shows, in the colours' own values. What each
// press does to the lesson is tested on the lesson alone (lesson_test).
#include <QAbstractButton>
#include <QAccessible>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextDocument>

#include <array>

#include "form1.h"
#include "lesson.h"
#include "numbers.h"
#include "shell.h"
#include "support.h"
#include "widgets.h"

namespace {
// A cell's colour; Other is none of the lesson's, so it matches no expected view.
enum class Shade { Rest, Yellow, Orange, Lime, Other };

const char* Name(Shade shade) {
  switch (shade) {
    case Shade::Rest: return "rest";
    case Shade::Yellow: return "yellow";
    case Shade::Orange: return "orange";
    case Shade::Lime: return "lime";
    case Shade::Other: return "other";
  }
  return "?";
}

// What the learner sees: the lit line (0 for none), the cells, the screen, the buttons.
struct View {
  int litLine = 0;
  QString g, m, f;
  Shade gShade = Shade::Rest, mShade = Shade::Rest, fShade = Shade::Rest;
  QStringList screen;
  bool start = true, next = false, stop = true;

  bool operator==(const View&) const = default;
};

QString Describe(const View& v) {
  return QStringLiteral("line %1 | g '%2' %3 | m '%4' %5 | F '%6' %7 | screen [%8] | start %9 next %10 stop %11")
      .arg(v.litLine)
      .arg(v.g, QString::fromLatin1(Name(v.gShade)), v.m, QString::fromLatin1(Name(v.mShade)), v.f,
           QString::fromLatin1(Name(v.fShade)), v.screen.join(QStringLiteral("/")))
      .arg(v.start)
      .arg(v.next)
      .arg(v.stop);
}

// The walk-through as a whole: what is seen and the state behind it.
struct Shown {
  View view;
  std::array<int, 3> cursors{};  // where each cell's text is shown from
  int stepNo = 0;
  double mass = 0, force = 0;
  bool operator==(const Shown&) const = default;
};

QString Differ(const Shown& seen, const Shown& expected) {
  const auto tell = [](const Shown& l) {
    return Describe(l.view) + QStringLiteral(" | cursors %1 %2 %3 | StepNo %4 Mass %5 Force %6")
                                  .arg(l.cursors[0])
                                  .arg(l.cursors[1])
                                  .arg(l.cursors[2])
                                  .arg(l.stepNo)
                                  .arg(l.mass)
                                  .arg(l.force);
  };
  return tell(seen) + QStringLiteral("\n   expected ") + tell(expected);
}

// The lesson's colours by value, so that a change to them shows.
const QColor kYellow(255, 255, 0), kLightOrange(255, 170, 127), kLime(0, 255, 0);

// What the window must show of a lesson.
View Expected(const Lesson& l) {
  const auto shade = [](Role role) {
    switch (role) {
      case Role::Rest: return Shade::Rest;
      case Role::Written: return Shade::Yellow;
      case Role::Read: return Shade::Orange;
      case Role::Operand: return Shade::Lime;
    }
    return Shade::Other;
  };
  QStringList screen;
  for (const std::string& line : l.screen) screen << QString::fromStdString(line);
  return {l.litLine,
          QString::fromStdString(l.cells[Lesson::G].text),
          QString::fromStdString(l.cells[Lesson::M].text),
          QString::fromStdString(l.cells[Lesson::F].text),
          shade(l.cells[Lesson::G].role),
          shade(l.cells[Lesson::M].role),
          shade(l.cells[Lesson::F].role),
          screen,
          l.startEnabled,
          l.nextEnabled,
          true};
}

// What the window must show in each state, from Idle (index 0) to Ended
// (index 6), as Reach leaves it; worked out once, on a lesson of its own.
const QList<View>& ReachedViews() {
  static const QList<View> views = [] {
    QList<View> result;
    for (int k = -1; k <= 5; ++k) {
      Lesson l;
      l.Stop();
      if (k >= 0) l.Start();
      for (int i = 0; i < k; ++i) l.Next([](const std::string&, const std::string&, const std::string&) { return std::string("10"); });
      result << Expected(l);
    }
    return result;
  }();
  return views;
}

// Where the focus can be when a key is pressed.
enum class Place { Sink, Cell, Screen, TabBar, SecondTab };
const struct {
  const char* name;
  Place place;
} kPlaces[] = {{"sink", Place::Sink},
               {"cell", Place::Cell},
               {"screen", Place::Screen},
               {"tab bar", Place::TabBar},
               {"second tab", Place::SecondTab}};

const QString kPrompt = QString::fromUtf16(u"Введіть масу: ");
const QString kForce = QString::fromUtf16(u"Сила тяжіння: ");

// How the learner leaves the input dialog.
enum class Leave { Ok, Cancel, Escape, Close };

// Whether a key's press reached the control itself (its modifiers' own
// presses aside): the control's filter sees what the application's
// filters, the window's among them, let through.
class KeySeen : public QObject {
 public:
  KeySeen(QWidget* control, Qt::Key key) : control_(control), key_(key) { control_->installEventFilter(this); }
  ~KeySeen() override {
    if (control_) control_->removeEventFilter(this);
  }
  bool pressed = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) pressed = true;
    return false;
  }

 private:
  QPointer<QWidget> control_;
  Qt::Key key_;
};

struct Outcome {
  bool dialogShown = false;
  QString dialogTitle, dialogPrompt;
  bool errorShown = false;
  QString errorText, errorCaption;
};
}  // namespace

class WalkthroughTest : public QObject, LessonWindow {
  Q_OBJECT

 private:

  Shade ShadeOf(const char* name) {
    const QColor c = Color(control(name));
    if (c == kYellow) return Shade::Yellow;
    if (c == kLightOrange) return Shade::Orange;
    if (c == kLime) return Shade::Lime;
    if (c == QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase)) return Shade::Rest;
    qWarning("%s has an unexpected colour %s", name, qPrintable(c.name()));
    return Shade::Other;
  }

  View Look() {
    View v;
    const struct {
      const char* label;
      int line;
    } lines[] = {{"Label11", 5}, {"Label12", 6}, {"Label14", 7}, {"Label16", 8}};
    for (const auto& l : lines) {
      const QColor c = Color(control(l.label));
      if (c == kYellow) v.litLine = v.litLine ? -1 : l.line;  // two lit lines show as -1
      else if (c != QApplication::palette().color(QPalette::Active, QPalette::Window))
        v.litLine = -2;  // a colour no line has at rest
    }
    v.g = control<QLineEdit>("Edit1")->text();
    v.m = control<QLineEdit>("Edit2")->text();
    v.f = control<QLineEdit>("Edit3")->text();
    v.gShade = ShadeOf("Edit1");
    v.mShade = ShadeOf("Edit2");
    v.fShade = ShadeOf("Edit3");
    v.screen = control<Memo>("Memo1")->lines();
    v.start = control("SpeedButton1")->isEnabled();
    v.next = control("SpeedButton2")->isEnabled();
    v.stop = control("SpeedButton3")->isEnabled();
    return v;
  }

  void Click(const char* button) { QTest::mouseClick(control(button), Qt::LeftButton, {}, QPoint(20, 20)); }
  void Start() { Click("SpeedButton1"); }
  void Stop() { Click("SpeedButton3"); }

  // Presses Next; if the input dialog opens, types `typed` (or pastes it:
  // keys cannot give every character) and leaves it as told; if an error box
  // follows, records it and presses its OK.
  Outcome Next(const QString& typed = {}, Leave leave = Leave::Ok, bool pasted = false) {
    return Answering([this] { Click("SpeedButton2"); }, typed, leave, pasted);
  }

  // Does `press`, answering the input dialog and the error box it opens as
  // Next describes.
  Outcome Answering(const std::function<void()>& press, const QString& typed, Leave leave, bool pasted = false) {
    Outcome out;
    ModalAnswer dialog(
        [&](QWidget* modal) {
          out.dialogShown = true;
          out.dialogTitle = modal->windowTitle();
          out.dialogPrompt = modal->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
          auto* field = modal->findChild<QLineEdit*>(QStringLiteral("Value"));
          if (pasted) {
            field->insert(typed);
          } else {
            QTest::keyClicks(field, typed);
          }
          auto* buttons = modal->findChild<QDialogButtonBox*>();
          switch (leave) {
            case Leave::Ok: buttons->button(QDialogButtonBox::Ok)->click(); break;
            case Leave::Cancel: buttons->button(QDialogButtonBox::Cancel)->click(); break;
            case Leave::Escape: QTest::keyClick(field, Qt::Key_Escape); break;
            case Leave::Close: modal->close(); break;
          }
        },
        QStringLiteral("PromptDialog"));
    ModalAnswer error(
        [&](QWidget* modal) {
          auto* box = qobject_cast<QMessageBox*>(modal);
          out.errorShown = true;
          out.errorText = box->text();
          out.errorCaption = box->windowTitle();
          box->button(QMessageBox::Ok)->click();
        },
        QStringLiteral("ErrorBox"));
    press();
    return out;
  }

  // Start and the Next presses up to and including the input of the mass.
  Outcome RunToInput(const QString& typed, Leave leave = Leave::Ok) {
    Start();
    Next();
    return Next(typed, leave);
  }

  // --- keys and the step back ----------------------------------------------

  Shown Capture() {
    const auto cursor = [this](const char* cell) { return control<QLineEdit>(cell)->cursorPosition(); };
    return {Look(), {cursor("Edit1"), cursor("Edit2"), cursor("Edit3")}, TheLesson.StepNo, TheLesson.Mass, TheLesson.Force};
  }

  // A key pressed where the focus is, as a learner presses it; the input
  // dialog and the error box it opens are answered as Next does.
  Outcome Key(QKeyCombination key, const QString& typed = QStringLiteral("10"), Leave leave = Leave::Ok) {
    return Answering(
        [&] {
          QWidget* focus = QApplication::focusWidget();
          QTest::keyClick(focus ? focus : form.get(), key.key(), key.keyboardModifiers());
        },
        typed, leave);
  }

  // Idle (-1), or after Start and k Next presses with the mass 10, by mouse.
  void Reach(int k) {
    control<QTabWidget>("PageControl1")->setCurrentIndex(0);
    Stop();
    if (k >= 0) Start();
    for (int i = 0; i < k; ++i) Next(QStringLiteral("10"));
    // The offscreen platform, unlike a window manager, does not hand the
    // activation back when the input dialog closes.
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
  }

  // Puts the focus there the way a learner can: Tab, and a click on a tab.
  bool FocusOn(Place place) {
    auto* pages = control<QTabWidget>("PageControl1");
    QWidget* target = nullptr;
    switch (place) {
      case Place::Sink: target = control("Edit4"); break;
      case Place::Cell: target = control("Edit2"); break;
      case Place::Screen: target = control("Memo1"); break;
      case Place::TabBar: target = pages->tabBar(); break;
      case Place::SecondTab:
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(1).center());
        target = control("Memo2");
        break;
    }
    for (int i = 0; i < 10 && QApplication::focusWidget() != target; ++i)
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return QApplication::focusWidget() == target;
  }

  QString Description(const char* name) {
    return QAccessible::queryAccessibleInterface(control(name))->text(QAccessible::Description);
  }

 private slots:
  void init() {
    TheLesson = Lesson();
    SetDecimalMark(u',');
    QVERIFY(Open());
  }
  void cleanup() { form.reset(); }

  // The whole lesson with the mass 10, one row per press.
  void lessonWithMassTen() {
    const QString restG = QStringLiteral("   ?!"), restM = QStringLiteral("     ?!"), restF = QStringLiteral("        ?!");
    using S = Shade;
    // The screen is started afresh only where its lines change; printing
    // appends, so that a screen reader hears the new line alone.
    const struct {
      const char* after;
      View expected;
      bool afresh = false;
    } rows[] = {
        {"start-up", {0, restG, restM, restF, S::Rest, S::Rest, S::Rest, {}, true, false, true}},
        {"Start", {0, "9,81", restM, restF, S::Yellow, S::Rest, S::Rest, {}, false, true, true}},
        {"Next 1", {5, "9,81", restM, restF, S::Rest, S::Rest, S::Rest, {kPrompt}, false, true, true}},
        {"Next 2", {6, "9,81", "10", restF, S::Rest, S::Yellow, S::Rest, {kPrompt + "10"}, false, true, true}, true},
        {"Next 3", {7, "9,81", "10", "98,1", S::Orange, S::Orange, S::Yellow, {kPrompt + "10"}, false, true, true}},
        {"Next 4",
         {8, "9,81", "10", "98,1", S::Rest, S::Rest, S::Orange, {kPrompt + "10", kForce + "98,1"}, false, true, true}},
        {"Next 5",
         {0, "9,81", "10", "98,1", S::Rest, S::Rest, S::Rest, {kPrompt + "10", kForce + "98,1"}, false, false, true}},
        {"Stop", {0, "   ?!", "   ?!", restF, S::Rest, S::Rest, S::Rest, {}, true, false, true}, true},
    };
    QSignalSpy changes(control<Memo>("Memo1")->document(), &QTextDocument::contentsChange);
    for (const auto& row : rows) {
      const QString after = QString::fromLatin1(row.after);
      Outcome out;
      if (after == "Start") Start();
      if (after.startsWith("Next")) out = Next(QStringLiteral("10"));
      if (after == "Stop") Stop();
      QVERIFY2(out.dialogShown == (after == "Next 2"), row.after);
      QVERIFY2(!out.errorShown, qPrintable(out.errorText));
      const View seen = Look();
      QVERIFY2(seen == row.expected, qPrintable(after + ": " + Describe(seen) + "\n   expected " + Describe(row.expected)));
      int removed = 0;
      for (const QList<QVariant>& change : std::as_const(changes)) removed += change.at(1).toInt();
      changes.clear();
      QVERIFY2((removed > 0) == row.afresh, qPrintable(after + QStringLiteral(": %1 characters removed").arg(removed)));
    }
    QCOMPARE(TheLesson.Mass, 10.0);
    QCOMPARE(TheLesson.StepNo, 0);
  }

  // The dialog opens over the window as step 2 has left it so far, and
  // belongs to it, so that a window manager keeps it above the lesson.
  void inputDialogAsksForTheMass() {
    Start();
    Next();
    QWidget* owner = nullptr;
    QString title, prompt;
    View behind;
    ModalAnswer dialog(
        [&](QWidget* modal) {
          owner = modal->parentWidget();
          title = modal->windowTitle();
          prompt = modal->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
          behind = Look();
          modal->findChild<QLineEdit*>(QStringLiteral("Value"))->setText(QStringLiteral("5"));
          modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        QStringLiteral("PromptDialog"));
    Click("SpeedButton2");
    QVERIFY(dialog.answered());
    QCOMPARE(title, QString::fromUtf16(u"Введіть число"));
    QCOMPARE(prompt, QString::fromUtf16(u"Введіть масу"));
    QCOMPARE(owner, form.get());
    const View expected{6, "9,81", "     ?!", "        ?!", Shade::Rest, Shade::Rest, Shade::Rest, {kPrompt}, false, true, true};
    QVERIFY2(behind == expected, qPrintable(Describe(behind) + "\n   expected " + Describe(expected)));
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("5"));
  }

  // A text the program puts into a cell shows from its first character, the
  // sign and the leading digits, however long it is. Its left part must paint
  // as in a cell of the same look holding only the text's first characters,
  // which fit and so cannot be scrolled away.
  void cellsShowTheirTextsFromTheStart_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("f");
    QTest::newRow("long negative, general form") << "-123456789012345678901" << "-1,23456789012346E20"
                                                 << "-1,21111110021111E21";
    QTest::newRow("long positive, general form") << "123456789012345678901" << "1,23456789012346E20"
                                                 << "1,21111110021111E21";
    QTest::newRow("long negative, fixed form") << "-12345678,9" << "-12345678,9" << "-121111110,009";
    QTest::newRow("long positive, fixed form") << "98765432109876" << "98765432109876" << "968888888997883,5";
    QTest::newRow("short negative") << "-3" << "-3" << "-29,43";
    QTest::newRow("short positive") << "5" << "5" << "49,05";
    QTest::newRow("short, general form") << "-2,5e30" << "-2,5E30" << "-2,4525E31";
  }
  void cellsShowTheirTextsFromTheStart() {
    QFETCH(QString, typed);
    QFETCH(QString, m);
    QFETCH(QString, f);
    QVERIFY(!RunToInput(typed).errorShown);
    QVERIFY(!Next().errorShown);
    const struct {
      const char* cell;
      QString text;
    } cells[] = {{"Edit1", QStringLiteral("9,81")}, {"Edit2", m}, {"Edit3", f}};
    for (const auto& c : cells) {
      auto* cell = control<MemoryCell>(c.cell);
      QCOMPARE(cell->text(), c.text);
      MemoryCell probe(cell->parentWidget());
      probe.setFont(cell->font());
      probe.setPalette(cell->palette());
      probe.resize(cell->size());
      probe.setText(c.text.left(3));
      const QImage seen = cell->grab().toImage();
      const QImage start = probe.grab().toImage();
      // The frame and the first two characters; the third may touch them in the short probe.
      const int width = QFontMetrics(cell->font()).horizontalAdvance(c.text.left(2)) * seen.devicePixelRatio();
      QVERIFY2(seen.copy(0, 0, width, seen.height()) == start.copy(0, 0, width, start.height()),
               qPrintable(QStringLiteral("%1 does not show '%2' from its start").arg(c.cell, c.text)));
    }
  }

  // However the input fails, the error box tells why, and the window shows
  // what the step did before: line 6 lit, the m cell and the screen as they
  // were. The focus is back on the sink, and the lesson goes on.
  void failedInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("leave");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << "abc" << int(Leave::Ok) << "'abc' is not a valid floating point value.";
    QTest::newRow("other separator") << "2.5" << int(Leave::Ok) << "'2.5' is not a valid floating point value.";
    QTest::newRow("empty OK") << "" << int(Leave::Ok) << "'' is not a valid floating point value.";
    QTest::newRow("Cancel") << "12" << int(Leave::Cancel) << "'' is not a valid floating point value.";
    QTest::newRow("Escape") << "12" << int(Leave::Escape) << "'' is not a valid floating point value.";
    QTest::newRow("close") << "12" << int(Leave::Close) << "'' is not a valid floating point value.";
    QTest::newRow("markup") << "<b>5</b>" << int(Leave::Ok) << "'<b>5</b>' is not a valid floating point value.";
    QTest::newRow("too large for a double") << "1e400" << int(Leave::Ok) << "Floating point overflow.";
  }
  void failedInput() {
    QFETCH(QString, typed);
    QFETCH(int, leave);
    QFETCH(QString, message);
    const Outcome out = RunToInput(typed, static_cast<Leave>(leave));
    QVERIFY(out.errorShown);
    QCOMPARE(out.errorText, message);
    QCOMPARE(out.errorCaption, QApplication::applicationName());
    const View seen = Look();
    const View expected{6, "9,81", "     ?!", "        ?!", Shade::Rest, Shade::Rest, Shade::Rest, {kPrompt}, false, true, true};
    QVERIFY2(seen == expected, qPrintable(Describe(seen) + "\n   expected " + Describe(expected)));
    QTRY_COMPARE(QApplication::focusWidget(), control("Edit4"));

    QVERIFY(!Next().errorShown);
    QCOMPARE(Look().litLine, 7);
    QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("0"));
  }

  // A pasted text may hold U+0000: the box shows the whole text, not what
  // comes before it.
  void failedInputKeepsTheWholeText() {
    const QString typed = QStringLiteral("5") + QChar(u'\0') + QStringLiteral("x");
    Start();
    Next();
    const Outcome out = Next(typed, Leave::Ok, true);
    QVERIFY(out.errorShown);
    QCOMPARE(out.errorText, QStringLiteral("'") + typed + QStringLiteral("' is not a valid floating point value."));
    QCOMPARE(out.errorText.count(QChar(u'\0')), 1);
  }

  // The product overflows: line 7 stays lit, m stays lime, F keeps its text
  // and value, and step 4 prints that value.
  void productTooLarge() {
    QVERIFY(!RunToInput(QStringLiteral("1e308")).errorShown);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("1E308"));
    const Outcome out = Next();
    QVERIFY(out.errorShown);
    QCOMPARE(out.errorText, QStringLiteral("Floating point overflow."));
    const View seen = Look();
    QCOMPARE(seen.litLine, 7);
    QCOMPARE(seen.mShade, Shade::Lime);
    QCOMPARE(seen.f, QStringLiteral("        ?!"));
    QCOMPARE(TheLesson.Force, 0.0);

    QVERIFY(!Next().errorShown);
    QCOMPARE(Look().litLine, 8);
    QCOMPARE(control<Memo>("Memo1")->lines(), (QStringList{kPrompt + "1E308", kForce}));
  }

  void stopBeforeAnyStart() {
    Stop();
    const View seen = Look();
    QCOMPARE(seen.g, QStringLiteral("   ?!"));
    QCOMPARE(seen.m, QStringLiteral("   ?!"));
    QCOMPARE(seen.f, QStringLiteral("        ?!"));
    QVERIFY(seen.start && !seen.next && seen.stop);
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));
    Stop();  // Stop in Idle repeats the reset
    QCOMPARE(Look(), seen);
  }

  void afterTheEndOnlyStopWorks() {
    RunToInput(QStringLiteral("4"));
    for (int i = 0; i < 3; ++i) Next();
    const View ended = Look();
    QVERIFY(!ended.start && !ended.next && ended.stop);
    Start();
    Next();
    QCOMPARE(Look(), ended);
    QCOMPARE(TheLesson.StepNo, 5);
    Stop();
    Start();
    const View again = Look();
    QCOMPARE(again.g, QStringLiteral("9,81"));
    QCOMPARE(again.gShade, Shade::Yellow);
    QVERIFY(again.screen.isEmpty());
  }

  // The separator is read again when the regional settings change; texts
  // already shown stay.
  void separatorFollowsASettingsChange() {
    char16_t mark = u'.';
    form->SetDecimalMarkReader([&mark] { return mark; });
    QEvent change(QEvent::LocaleChange);
    QApplication::sendEvent(form.get(), &change);
    QCOMPARE(DecimalMark(), u'.');
    QVERIFY(!RunToInput(QStringLiteral("2.5")).errorShown);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("2.5"));
    mark = u',';
    QApplication::sendEvent(form.get(), &change);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("2.5"));
    Next();
    QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("24,525"));
    QCOMPARE(control<QLineEdit>("Edit1")->text(), QStringLiteral("9,81"));
  }

  // Wherever the focus is, a key reaches the lesson and the window shows
  // what its press did: one key for each way a key presses, some for a
  // greyed button and one that is no lesson key. A lesson key never reaches
  // the focused control, pressing or not: Page Down once ended would move
  // the screen's caret, and a screen reader would read that line; nor does
  // a shortcut of the window's on the same key take it first. The keys'
  // own table is tested on the lesson. States are Idle (-1) and after Start
  // and k Next presses.
  void keysFromEveryPlace_data() {
    QTest::addColumn<int>("place");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<bool>("reachesControl");
    const struct {
      const char* name;
      QKeyCombination key;
      int from, to;
      bool reachesControl = false;
    } rows[] = {
        {"F9 starts", Qt::Key_F9, -1, 0},
        {"F7 while idle", Qt::Key_F7, -1, -1},
        {"F8 steps into the input", Qt::Key_F8, 1, 2},
        {"Ctrl+F2 stops", Qt::CTRL | Qt::Key_F2, 3, -1},
        {"Escape stops", Qt::Key_Escape, 2, -1},
        {"Page Down starts", Qt::Key_PageDown, -1, 0},
        {"Page Down steps", Qt::Key_PageDown, 0, 1},
        {"Shift+F8 goes back", Qt::SHIFT | Qt::Key_F8, 2, 1},
        {"F9 while running", Qt::Key_F9, 1, 1},
        {"Page Down once ended", Qt::Key_PageDown, 5, 5},
        {"letter", Qt::Key_A, 1, 1, true},
    };
    for (const auto& place : kPlaces)
      for (const auto& row : rows)
        QTest::addRow("%s: %s", place.name, row.name)
            << int(place.place) << row.key << row.from << row.to << row.reachesControl;
  }
  void keysFromEveryPlace() {
    QFETCH(int, place);
    QFETCH(QKeyCombination, key);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(bool, reachesControl);
    Reach(from);
    QVERIFY(FocusOn(static_cast<Place>(place)));
    const QShortcut rival(reachesControl ? QKeySequence() : QKeySequence(key), form.get());
    QSignalSpy taken(&rival, &QShortcut::activated);
    KeySeen seen(QApplication::focusWidget(), key.key());
    const Outcome out = Key(key);
    QCOMPARE(seen.pressed, reachesControl);
    QCOMPARE(taken.count(), 0);
    QCOMPARE(out.dialogShown, from == 1 && to == 2);
    QVERIFY2(!out.errorShown, qPrintable(out.errorText));
    const View shown = Look();
    const View& expected = ReachedViews()[to + 1];
    QVERIFY2(shown == expected, qPrintable(Describe(shown) + "\n   expected " + Describe(expected)));
  }

  // While the input dialog or an error box is open, the lesson's keys do
  // nothing in the window, pressed in the modal or at the window's controls.
  void keysWhileAModalIsOpen_data() {
    QTest::addColumn<QKeyCombination>("key");
    for (const QKeyCombination key :
         {QKeyCombination(Qt::Key_F9), Qt::CTRL | Qt::Key_F9, QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::Key_F7),
          QKeyCombination(Qt::Key_F8), Qt::CTRL | Qt::Key_F2, QKeyCombination(Qt::Key_Escape),
          QKeyCombination(Qt::Key_PageDown), QKeyCombination(Qt::Key_PageUp), Qt::SHIFT | Qt::Key_F8})
      QTest::newRow(qPrintable(QKeySequence(key).toString())) << key;
  }
  void keysWhileAModalIsOpen() {
    QFETCH(QKeyCombination, key);
    // Escape is the modal's own Cancel; at the window's controls it must do nothing.
    const bool modalsOwn = key == QKeyCombination(Qt::Key_Escape);
    for (const QString& typed : {QStringLiteral("10"), QStringLiteral("abc")}) {
      Reach(1);
      Shown before, during;
      bool stillOpen = false;
      const auto pressAll = [&](QWidget* modal) {
        before = Capture();
        QWidget* inModal = modal->focusWidget() ? modal->focusWidget() : modal;
        if (!modalsOwn) QTest::keyClick(inModal, key.key(), key.keyboardModifiers());
        for (const char* name : {"Edit4", "Edit2", "Memo1"})
          QTest::keyClick(control(name), key.key(), key.keyboardModifiers());
        QTest::keyClick(form.get(), key.key(), key.keyboardModifiers());
        during = Capture();
        stillOpen = modal->isVisible() && QApplication::activeModalWidget() == modal;
      };
      bool boxSeen = false;
      ModalAnswer dialog(
          [&](QWidget* modal) {
            if (typed == "10") pressAll(modal);
            QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), typed);
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
          },
          QStringLiteral("PromptDialog"));
      ModalAnswer error(
          [&](QWidget* modal) {
            boxSeen = true;
            pressAll(modal);
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
          },
          QStringLiteral("ErrorBox"));
      Click("SpeedButton2");
      QVERIFY(dialog.answered());
      QCOMPARE(boxSeen, typed == "abc");
      QVERIFY2(during == before, qPrintable(typed + ": " + Differ(during, before)));
      QVERIFY2(stillOpen, qPrintable(typed));
      // The press that opened the modal took exactly its one step.
      QCOMPARE(TheLesson.StepNo, 2);
      QCOMPARE(control<QLineEdit>("Edit2")->text(), typed == "10" ? QStringLiteral("10") : QStringLiteral("   ?!"));
    }
  }

  // A whole lesson with the remote's Page Down and Page Up alone, there and
  // back and there again; the input dialog is asked again on the way forward.
  void wholeLessonWithPageDownAndPageUp() {
    const QList<View>& views = ReachedViews();
    const auto check = [&](const QString& where, int k) {
      const View seen = Look();
      const View& expected = views[k + 1];
      QVERIFY2(seen == expected, qPrintable(where + ": " + Describe(seen) + "\n   expected " + Describe(expected)));
    };
    QVERIFY(!Key(Qt::Key_Escape).dialogShown);
    check(QStringLiteral("Escape"), -1);
    for (int round = 0; round < 2; ++round) {
      for (int k = 0; k <= 5; ++k) {
        const Outcome out = Key(Qt::Key_PageDown);
        QCOMPARE(out.dialogShown, k == 2);
        check(QStringLiteral("round %1 forward to %2").arg(round).arg(k), k);
      }
      Key(Qt::Key_PageDown);  // ended: nothing
      check(QStringLiteral("round %1 ended").arg(round), 5);
      if (round == 1) break;
      for (int k = 4; k >= -2; --k) {  // the last press has nothing to undo
        const Outcome out = Key(Qt::Key_PageUp);
        QVERIFY(!out.dialogShown && !out.errorShown);
        check(QStringLiteral("back to %1").arg(k), std::max(k, -1));
      }
    }
    Key(Qt::Key_Escape);
    check(QStringLiteral("Escape at the end"), -1);
    QCOMPARE(form->focusWidget(), control("Edit4"));
  }

  // Back over Start restores what was there before it, also the start-up
  // texts that Stop does not bring back.
  void stepBackToTheStartUp() {
    const Shown startUp = Capture();
    Key(Qt::Key_PageUp);  // nothing to undo yet
    QCOMPARE(Capture(), startUp);
    Start();
    Next();
    Key(Qt::Key_PageUp);
    Key(Qt::Key_PageUp);
    const Shown seen = Capture();
    QVERIFY2(seen == startUp, qPrintable(Differ(seen, startUp)));
    QCOMPARE(control<QLineEdit>("Edit2")->text(), QStringLiteral("     ?!"));
  }

  // Stop ends the history, by key or by mouse.
  void stopEndsTheHistory() {
    for (const bool byKey : {true, false}) {
      Reach(3);
      if (byKey) Key(Qt::CTRL | Qt::Key_F2);
      else Stop();
      const Shown idle = Capture();
      Key(Qt::Key_PageUp);
      Key(Qt::SHIFT | Qt::Key_F8);
      QCOMPARE(Capture(), idle);
      QCOMPARE(TheLesson.StepNo, 0);
    }
  }

  // Stop leaves the focus on the sink wherever it was, by mouse or by key.
  void stopPutsTheFocusOnTheSink() {
    for (const auto& p : kPlaces) {
      for (const bool byKey : {false, true}) {
        if (!byKey && p.place == Place::SecondTab) continue;  // the buttons are on the first tab
        Reach(2);
        QVERIFY2(FocusOn(p.place), p.name);
        if (byKey) Key(Qt::Key_Escape);
        else Stop();
        QVERIFY2(QApplication::focusWidget() == control("Edit4"),
                 qPrintable(QStringLiteral("%1 by %2: %3").arg(p.name, byKey ? "key" : "mouse",
                                                                QApplication::focusWidget()
                                                                    ? QApplication::focusWidget()->objectName()
                                                                    : QStringLiteral("no focus"))));
        QCOMPARE(TheLesson.StepNo, 0);
      }
    }
  }

  // Only the first activation moves the focus to the sink: back from
  // another window, the focus is where the learner left it.
  void laterActivationKeepsTheFocus() {
    for (const Place place : {Place::Cell, Place::Screen, Place::TabBar}) {
      QVERIFY(FocusOn(place));
      QWidget* left = QApplication::focusWidget();
      QWidget other;
      other.setWindowTitle(QStringLiteral("another window"));
      other.show();
      other.activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(&other));
      form->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(form.get()));
      QCOMPARE(QApplication::focusWidget(), left);
    }
  }

  // A screen reader hears what the colours say: the lit line executes, a
  // yellow cell is written, a light orange or lime one read; at rest nothing.
  void descriptionsFollowTheColours() {
    const QString run = QStringLiteral("виконується"), write = QStringLiteral("запис"), read = QStringLiteral("читання");
    const struct {
      const char* after;
      const char* lit;  // the text label of the lit line, if any
      QString g, m, f;
    } rows[] = {
        {"Stop", nullptr, {}, {}, {}},           {"Start", nullptr, write, {}, {}},
        {"Next 1", "Label11", {}, {}, {}},       {"Next 2", "Label12", {}, write, {}},
        {"Next 3", "Label14", read, read, write}, {"Next 4", "Label16", {}, {}, read},
        {"Next 5", nullptr, {}, {}, {}},         {"overflow", "Label14", {}, read, {}},
        {"back from the overflow", "Label12", {}, write, {}},
    };
    for (const auto& row : rows) {
      const QString after = QString::fromLatin1(row.after);
      if (after == "Stop") Reach(-1);
      if (after == "Start") Reach(0);
      if (after.startsWith("Next")) Reach(after.back().digitValue());
      if (after == "overflow") {
        Reach(1);
        Next(QStringLiteral("1e308"));
        QVERIFY(Next().errorShown);
      }
      if (after == "back from the overflow") Key(Qt::Key_PageUp);
      for (const char* line : {"Label11", "Label12", "Label14", "Label16"})
        QVERIFY2(Description(line) == (row.lit && qstrcmp(line, row.lit) == 0 ? run : QString()),
                 qPrintable(after + ": " + line + " '" + Description(line) + "'"));
      QCOMPARE(Description("Edit1"), row.g);
      QCOMPARE(Description("Edit2"), row.m);
      QCOMPARE(Description("Edit3"), row.f);
    }
  }
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  WalkthroughTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "walkthrough_test.moc"
