// The walk-through on the lesson value alone, with no window and no
// dialog: each press, the failed steps, the step back and the keys.
#include <QTest>

#include <optional>
#include <typeinfo>

#include "lesson.h"
#include "numbers.h"

namespace {
QString Text(const Lesson& l) {
  const auto cell = [](const Cell& c) {
    static const char* const roles[] = {"rest", "written", "read", "operand"};
    return QStringLiteral("'%1' %2").arg(c.text, QString::fromLatin1(roles[static_cast<int>(c.role)]));
  };
  return QStringLiteral("StepNo %1 Mass %2 Force %3 | line %4 | g %5 | m %6 | F %7 | screen [%8] | start %9 next %10")
          .arg(l.StepNo)
          .arg(l.Mass, 0, 'g', 17)
          .arg(l.Force, 0, 'g', 17)
          .arg(l.litLine)
          .arg(cell(l.cells[Lesson::G]), cell(l.cells[Lesson::M]), cell(l.cells[Lesson::F]),
               l.screen.join(QStringLiteral("/")))
          .arg(l.startEnabled)
          .arg(l.nextEnabled);
}
}  // namespace

// How QCOMPARE prints a lesson.
char* toString(const Lesson& l) { return qstrdup(Text(l).toUtf8().constData()); }

namespace {
QByteArray Differ(const QString& where, const Lesson& seen, const Lesson& expected) {
  return (where + QStringLiteral(": ") + Text(seen) + QStringLiteral("\n   expected ") + Text(expected)).toUtf8();
}

const QString kPrompt = QStringLiteral("Введіть масу: ");
const QString kForce = QStringLiteral("Сила тяжіння: ");
const QString kRestG = QStringLiteral("   ?!"), kStartM = QStringLiteral("     ?!"), kStopM = QStringLiteral("   ?!"),
              kRestF = QStringLiteral("        ?!");

// What the lesson asked for, and how often.
struct Asked {
  int times = 0;
  QString caption, prompt, defaultText;
};

// The learner's answer to the input dialog: the typed text after OK, the
// default text after Cancel.
struct Answer {
  QString typed;
  bool cancel = false;
};

AskText Learner(Answer answer, Asked* asked) {
  return [answer, asked](const QString& caption, const QString& prompt, const QString& defaultText) {
    *asked = {asked->times + 1, caption, prompt, defaultText};
    return answer.cancel ? defaultText : answer.typed;
  };
}

// A lesson as a row of a table gives it.
Lesson Make(int stepNo, double mass, double force, int lit, Cell g, Cell m, Cell f, QStringList screen, bool start,
            bool next) {
  Lesson l;
  l.StepNo = stepNo;
  l.Mass = mass;
  l.Force = force;
  l.litLine = lit;
  l.cells = {g, m, f};
  l.screen = std::move(screen);
  l.startEnabled = start;
  l.nextEnabled = next;
  return l;
}

constexpr Role Rest = Role::Rest, Written = Role::Written, Read = Role::Read, Operand = Role::Operand;

// The error a press raised: its type and message; none when it succeeded.
struct Raised {
  QString type, message;
  bool operator==(const Raised&) const = default;
};

template <class Press>
std::optional<Raised> Run(Press press) {
  try {
    press();
  } catch (const EConvertError& e) {
    return Raised{QStringLiteral("EConvertError"), QString::fromStdString(e.Message())};
  } catch (const EOverflow& e) {
    return Raised{QStringLiteral("EOverflow"), QString::fromStdString(e.Message())};
  }
  return std::nullopt;
}

void Press(Lesson& lesson, Command command, const AskText& ask) {
  switch (command) {
    case Command::Start: lesson.Start(); break;
    case Command::Next: lesson.Next(ask); break;
    case Command::Stop: lesson.Stop(); break;
    case Command::Back: lesson.Back(); break;
    case Command::Forward: QFAIL("a press is Start or Next, never Forward"); break;
  }
}
}  // namespace

class LessonTest : public QObject {
  Q_OBJECT

  // After a first run with the mass 10: Idle (index 0), then after Start
  // and k Next presses with the mass 10 (index k + 1), each with its history.
  QList<Lesson> reached_;

  static Lesson Reach(int k, const QString& typed = QStringLiteral("10")) {
    Asked asked;
    Lesson l;
    const AskText ask = Learner({typed}, &asked);
    l.Start();
    for (int i = 0; i < 5; ++i) l.Next(ask);
    l.Stop();
    if (k >= 0) l.Start();
    for (int i = 0; i < k; ++i) l.Next(ask);
    return l;
  }

 private slots:
  void initTestCase() {
    SetDecimalMark(u',');
    for (int k = -1; k <= 5; ++k) reached_ << Reach(k);
  }
  void init() { SetDecimalMark(u','); }

  // The whole lesson with the mass 10, one row per press, from start-up.
  void lessonWithMassTen() {
    const Cell g{QStringLiteral("9,81")}, m{QStringLiteral("10")}, f{QStringLiteral("98,1")};
    const QStringList printed{kPrompt + "10", kForce + "98,1"};
    const struct {
      const char* after;
      Lesson expected;
    } rows[] = {
        {"start-up", Make(0, 0, 0, 0, {kRestG}, {kStartM}, {kRestF}, {}, true, false)},
        {"Start", Make(0, 0, 0, 0, {g.text, Written}, {kStartM}, {kRestF}, {}, false, true)},
        {"Next 1", Make(1, 0, 0, 5, g, {kStartM}, {kRestF}, {kPrompt}, false, true)},
        {"Next 2", Make(2, 10, 0, 6, g, {m.text, Written}, {kRestF}, {kPrompt + "10"}, false, true)},
        {"Next 3", Make(3, 10, 98.1, 7, {g.text, Read}, {m.text, Read}, {f.text, Written}, {kPrompt + "10"}, false, true)},
        {"Next 4", Make(4, 10, 98.1, 8, g, m, {f.text, Read}, printed, false, true)},
        {"Next 5", Make(5, 10, 98.1, 0, g, m, f, printed, false, false)},
        {"Stop", Make(0, 10, 98.1, 0, {kRestG}, {kStopM}, {kRestF}, {}, true, false)},
    };
    Lesson lesson;
    Asked asked;
    for (const auto& row : rows) {
      const QByteArray after(row.after);
      const int before = asked.times;
      if (after == "Start") lesson.Start();
      if (after.startsWith("Next")) lesson.Next(Learner({QStringLiteral("10")}, &asked));
      if (after == "Stop") lesson.Stop();
      QCOMPARE(asked.times - before, after == "Next 2" ? 1 : 0);
      QVERIFY2(lesson == row.expected, Differ(row.after, lesson, row.expected));
    }
    QCOMPARE(asked.caption, QStringLiteral("Введіть число"));
    QCOMPARE(asked.prompt, QStringLiteral("Введіть масу"));
    QCOMPARE(asked.defaultText, QString());
  }

  // Typed mass to the m cell, the F cell and the screen's second line.
  void wholeSteps_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("m");
    QTest::addColumn<QString>("f");
    QTest::addColumn<QString>("line");
    QTest::newRow("5") << "5" << "5" << "49,05" << "49,05";
    QTest::newRow("0,05") << "0,05" << "0,05" << "0,4905" << ",4905";
    QTest::newRow("12,3456") << "12,3456" << "12,346" << "121,11034" << "121,11034";
    QTest::newRow("0,4905") << "0,4905" << "0,49" << "4,8118" << "4,8118";
    QTest::newRow("-3") << "-3" << "-3" << "-29,43" << "-29,43";
    QTest::newRow("-2") << "-2" << "-2" << "-19,62" << "-19,62";
    QTest::newRow("0") << "0" << "0" << "0" << "";
    QTest::newRow("0,0004") << "0,0004" << "0" << "0,00392" << ",00392";
    QTest::newRow("1e20") << "1e20" << "1E20" << "9,81E20" << "9,81E20";
    QTest::newRow("1,23456") << "1,23456" << "1,235" << "12,11103" << "12,11103";
    QTest::newRow("blanks around") << "  7  " << "7" << "68,67" << "68,67";
  }
  void wholeSteps() {
    QFETCH(QString, typed);
    QFETCH(QString, m);
    QFETCH(QString, f);
    QFETCH(QString, line);
    Asked asked;
    Lesson l;
    l.Start();
    for (int i = 0; i < 4; ++i) {
      l.Next(Learner({typed}, &asked));
      if (i == 1) QCOMPARE(l.screen, QStringList{kPrompt + m});
    }
    QCOMPARE(l.cells[Lesson::M].text, m);
    QCOMPARE(l.cells[Lesson::F].text, f);
    QCOMPARE(l.screen, (QStringList{kPrompt + m, kForce + line}));
  }

  // A failed input ends step 2 with line 6 lit and the mass, the m cell and
  // the screen as they were; the next step computes with the mass of before.
  void failedInput_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("message");
    QTest::newRow("not a number") << "abc" << false << "EConvertError" << "'abc' is not a valid floating point value";
    QTest::newRow("other separator") << "2.5" << false << "EConvertError" << "'2.5' is not a valid floating point value";
    QTest::newRow("empty") << "" << false << "EConvertError" << "'' is not a valid floating point value";
    QTest::newRow("cancelled") << "12" << true << "EConvertError" << "'' is not a valid floating point value";
    QTest::newRow("too large for a double") << "1e400" << false << "EOverflow" << "Floating point overflow";
  }
  void failedInput() {
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(QString, type);
    QFETCH(QString, message);
    for (const bool laterRun : {false, true}) {
      // A later run comes after one that accepted 10 and computed 98,1.
      Lesson l = laterRun ? reached_[0] : Lesson();
      Asked asked;
      l.Start();
      l.Next(Learner({typed, cancel}, &asked));
      Lesson expected = l;
      expected.StepNo = 2;
      expected.litLine = 6;
      const std::optional<Raised> raised = Run([&] { l.Next(Learner({typed, cancel}, &asked)); });
      QCOMPARE(asked.times, 1);
      QVERIFY2(raised, "no error");
      QCOMPARE(*raised, (Raised{type, message}));
      QCOMPARE(l, expected);
      QCOMPARE(l.cells[Lesson::M].text, laterRun ? kStopM : kStartM);

      QVERIFY(!Run([&] { l.Next(Learner({typed, cancel}, &asked)); }));
      QCOMPARE(l.litLine, 7);
      QCOMPARE(l.Force, laterRun ? 98.1 : 0.0);
      QCOMPARE(l.cells[Lesson::F].text, laterRun ? QStringLiteral("98,1") : QStringLiteral("0"));
    }
  }

  // The product overflows after the m cell has become the operand: line 7
  // stays lit, F keeps its text and value, and step 4 prints that value.
  void productTooLarge() {
    for (const bool laterRun : {false, true}) {
      Lesson l = laterRun ? reached_[0] : Lesson();
      Asked asked;
      const AskText ask = Learner({QStringLiteral("1e308")}, &asked);
      l.Start();
      l.Next(ask);
      l.Next(ask);
      QCOMPARE(l.cells[Lesson::M].text, QStringLiteral("1E308"));
      Lesson expected = l;
      expected.StepNo = 3;
      expected.litLine = 7;
      expected.cells[Lesson::M].role = Operand;
      QCOMPARE(*Run([&] { l.Next(ask); }), (Raised{QStringLiteral("EOverflow"), QStringLiteral("Floating point overflow")}));
      QCOMPARE(l, expected);

      QVERIFY(!Run([&] { l.Next(ask); }));
      QCOMPARE(l.litLine, 8);
      QCOMPARE(l.screen, (QStringList{kPrompt + "1E308", kForce + (laterRun ? "98,1" : "")}));
      QCOMPARE(l.cells[Lesson::F].role, Read);
    }
  }

  void stopBeforeAnyStart() {
    Lesson l;
    l.Stop();
    const Lesson stopped = Make(0, 0, 0, 0, {kRestG}, {kStopM}, {kRestF}, {}, true, false);
    QCOMPARE(l, stopped);
    l.Stop();  // Stop in Idle repeats the reset
    QCOMPARE(l, stopped);
  }

  // Once ended only Stop presses; after it Start lights g on an empty screen.
  void afterTheEndOnlyStopWorks() {
    const Lesson& ended = reached_[6];
    QVERIFY(!PressFor(Command::Start, ended));
    QVERIFY(!PressFor(Command::Next, ended));
    QVERIFY(!PressFor(Command::Forward, ended));
    QVERIFY(PressFor(Command::Stop, ended) == Command::Stop);
    Lesson l = ended;
    l.Stop();
    l.Start();
    QCOMPARE(l.cells[Lesson::G], (Cell{QStringLiteral("9,81"), Written}));
    QVERIFY(l.screen.isEmpty());
  }

  // Start and Stop leave Mass and Force alone until steps 2 and 3 overwrite them.
  void secondRunKeepsTheValuesUntilOverwritten() {
    Lesson l = reached_[0];
    Asked asked;
    l.Start();
    l.Next(Learner({}, &asked));
    QCOMPARE(l.Mass, 10.0);
    QCOMPARE(l.Force, 98.1);
    l.Next(Learner({QStringLiteral("2")}, &asked));
    QCOMPARE(l.Mass, 2.0);
    QCOMPARE(l.Force, 98.1);
    l.Next(Learner({}, &asked));
    QCOMPARE(l.Force, 19.62);
    QCOMPARE(l.cells[Lesson::F].text, QStringLiteral("19,62"));
  }

  // The mass is read and every number shown with the separator of the
  // moment; the fixed text of g keeps its comma.
  void separatorOfTheMoment() {
    SetDecimalMark(u'.');
    Lesson l;
    Asked asked;
    l.Start();
    l.Next(Learner({}, &asked));
    l.Next(Learner({QStringLiteral("2.5")}, &asked));
    QCOMPARE(l.cells[Lesson::M].text, QStringLiteral("2.5"));
    SetDecimalMark(u',');
    l.Next(Learner({}, &asked));
    QCOMPARE(l.cells[Lesson::F].text, QStringLiteral("24,525"));
    QCOMPARE(l.cells[Lesson::G].text, QStringLiteral("9,81"));
    QCOMPARE(l.cells[Lesson::M].text, QStringLiteral("2.5"));
  }

  // A run pressed forward, then stepped back press by press to before
  // Start: each step back returns exactly to what was there before that
  // press, asking for nothing; forward again, every press does as before,
  // errors included.
  void stepBackFromEveryState_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("error");  // the one error of the run, at step 2 or 3
    QTest::newRow("mass 2") << "2" << false << "";
    QTest::newRow("failed input") << "abc" << false << "'abc' is not a valid floating point value";
    QTest::newRow("cancelled input") << "7" << true << "'' is not a valid floating point value";
    QTest::newRow("too large a mass") << "1e400" << false << "Floating point overflow";
    QTest::newRow("overflowing product") << "1e308" << false << "Floating point overflow";
  }
  void stepBackFromEveryState() {
    QFETCH(QString, typed);
    QFETCH(bool, cancel);
    QFETCH(QString, error);
    Lesson l = reached_[0];  // Mass and Force have values of a run before
    Asked asked;
    const AskText ask = Learner({typed, cancel}, &asked);
    const auto goForward = [&](QList<Lesson>& states, QStringList& errors) {
      states = {l};
      for (int press = 0; press <= 5; ++press) {
        const std::optional<Raised> raised = Run([&] { press == 0 ? l.Start() : l.Next(ask); });
        if (raised) errors << raised->message;
        states << l;
      }
    };
    QList<Lesson> forward;
    QStringList errors;
    goForward(forward, errors);
    QCOMPARE(errors, error.isEmpty() ? QStringList() : QStringList{error});
    QCOMPARE(asked.times, 1);
    for (qsizetype i = forward.size() - 1; i >= 0; --i) {  // the last Back has nothing to undo
      l.Back();
      const Lesson& expected = forward[std::max<qsizetype>(i - 1, 0)];
      QVERIFY2(l == expected, Differ(QStringLiteral("back from press %1").arg(i), l, expected));
    }
    QCOMPARE(asked.times, 1);
    QList<Lesson> again;
    QStringList errorsAgain;
    goForward(again, errorsAgain);
    QCOMPARE(again, forward);
    QCOMPARE(errorsAgain, errors);
    QCOMPARE(asked.times, 2);
  }

  // Back over Start returns to before it, also to the start-up texts that Stop does not bring back.
  void stepBackToTheStartUp() {
    Lesson l;
    l.Back();  // nothing to undo yet
    QCOMPARE(l, Lesson());
    Asked asked;
    l.Start();
    l.Next(Learner({}, &asked));
    l.Back();
    l.Back();
    QCOMPARE(l, Lesson());
    QCOMPARE(l.cells[Lesson::M].text, kStartM);
  }

  // Stop ends the history; a lesson's value does not include it.
  void stopEndsTheHistory() {
    Lesson l = reached_[4];
    l.Stop();
    const Lesson idle = l;
    l.Back();
    QCOMPARE(l, idle);
    Lesson started;
    started.Start();
    Lesson backAndForth;
    backAndForth.Start();
    Asked asked;
    backAndForth.Next(Learner({}, &asked));
    backAndForth.Back();
    QCOMPARE(backAndForth, started);
  }

  // Each key does what a click on its button does from the same state, and
  // nothing where that button is disabled. States are Idle (-1) and after
  // Start and k Next presses; Back goes one press back.
  void keysDoWhatTheirButtonDoes_data() {
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    const struct {
      const char* name;
      QKeyCombination key;
      int from, to;
    } rows[] = {
        {"F9 starts", Qt::Key_F9, -1, 0},
        {"F9 while running", Qt::Key_F9, 1, 1},
        {"Ctrl+F9 starts", Qt::CTRL | Qt::Key_F9, -1, 0},
        {"F5 starts", Qt::Key_F5, -1, 0},
        {"F5 once ended", Qt::Key_F5, 5, 5},
        {"F7 steps", Qt::Key_F7, 0, 1},
        {"F7 while idle", Qt::Key_F7, -1, -1},
        {"F8 steps into the input", Qt::Key_F8, 1, 2},
        {"F8 ends the program", Qt::Key_F8, 4, 5},
        {"F8 once ended", Qt::Key_F8, 5, 5},
        {"Ctrl+F2 stops", Qt::CTRL | Qt::Key_F2, 3, -1},
        {"Escape stops", Qt::Key_Escape, 2, -1},
        {"Escape once ended", Qt::Key_Escape, 5, -1},
        {"Escape while idle", Qt::Key_Escape, -1, -1},
        {"Page Down starts", Qt::Key_PageDown, -1, 0},
        {"Page Down steps", Qt::Key_PageDown, 0, 1},
        {"Page Down into the input", Qt::Key_PageDown, 1, 2},
        {"Page Down ends the program", Qt::Key_PageDown, 4, 5},
        {"Page Down once ended", Qt::Key_PageDown, 5, 5},
        {"keypad Page Down", Qt::KeypadModifier | Qt::Key_PageDown, 0, 1},
        {"keypad Page Up", Qt::KeypadModifier | Qt::Key_PageUp, 2, 1},
        {"Page Up", Qt::Key_PageUp, 3, 2},
        {"Page Up over Start", Qt::Key_PageUp, 0, -1},
        {"Page Up after Stop", Qt::Key_PageUp, -1, -1},
        {"Shift+F8 over the input", Qt::SHIFT | Qt::Key_F8, 2, 1},
        {"Shift+F8 from the end", Qt::SHIFT | Qt::Key_F8, 5, 4},
        {"Shift+F9 is no key", Qt::SHIFT | Qt::Key_F9, -1, -1},
        {"Ctrl+F7 is no key", Qt::CTRL | Qt::Key_F7, 0, 0},
        {"Alt+F9 is no key", Qt::ALT | Qt::Key_F9, -1, -1},
        {"Ctrl+Escape is no key", Qt::CTRL | Qt::Key_Escape, 2, 2},
        {"letter", Qt::Key_A, 1, 1},
        {"digit", Qt::Key_5, 3, 3},
        {"Space", Qt::Key_Space, 0, 0},
        {"Enter", Qt::Key_Return, 0, 0},
    };
    for (const auto& row : rows) QTest::newRow(row.name) << row.key << row.from << row.to;
  }
  void keysDoWhatTheirButtonDoes() {
    QFETCH(QKeyCombination, key);
    QFETCH(int, from);
    QFETCH(int, to);
    Lesson l = reached_[from + 1];
    Asked asked;
    if (const std::optional<Command> command = CommandFor(key))
      if (const std::optional<Command> press = PressFor(*command, l)) Press(l, *press, Learner({"10"}, &asked));
    QCOMPARE(asked.times, from == 1 && to == 2 ? 1 : 0);
    QVERIFY2(l == reached_[to + 1], Differ(QStringLiteral("from %1").arg(from), l, reached_[to + 1]));
  }

  // The keys' commands, whatever the state.
  void commandsOfTheKeys() {
    const struct {
      QKeyCombination key;
      std::optional<Command> command;
    } rows[] = {
        {Qt::Key_F9, Command::Start},         {Qt::CTRL | Qt::Key_F9, Command::Start},
        {Qt::Key_F5, Command::Start},         {Qt::Key_F7, Command::Next},
        {Qt::Key_F8, Command::Next},          {Qt::CTRL | Qt::Key_F2, Command::Stop},
        {Qt::Key_Escape, Command::Stop},      {Qt::Key_PageDown, Command::Forward},
        {Qt::Key_PageUp, Command::Back},      {Qt::SHIFT | Qt::Key_F8, Command::Back},
        {Qt::Key_F2, std::nullopt},           {Qt::SHIFT | Qt::Key_F7, std::nullopt},
        {Qt::CTRL | Qt::Key_F8, std::nullopt}, {Qt::CTRL | Qt::SHIFT | Qt::Key_F8, std::nullopt},
    };
    for (const auto& row : rows)
      QVERIFY2(CommandFor(row.key) == row.command, qPrintable(QString::number(row.key.toCombined(), 16)));
  }
};

QTEST_GUILESS_MAIN(LessonTest)
#include "lesson_test.moc"
