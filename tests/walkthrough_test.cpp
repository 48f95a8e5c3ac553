// The walk-through driven through the real window: mouse clicks on the
// picture buttons, the input dialog answered as a learner would, and what
// the window then shows.
#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "form1.h"
#include "numbers.h"
#include "shell.h"
#include "support.h"
#include "walkthrough.h"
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

const QString kPrompt = QString::fromUtf16(u"Введіть масу: ");
const QString kForce = QString::fromUtf16(u"Сила тяжіння: ");

// How the learner leaves the input dialog.
enum class Leave { Ok, Cancel, Escape, Close };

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
    if (c == clYellow()) return Shade::Yellow;
    if (c == clLightOrange()) return Shade::Orange;
    if (c == clLime()) return Shade::Lime;
    if (c == clInfoBk()) return Shade::Rest;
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
      if (c == clYellow()) v.litLine = v.litLine ? -1 : l.line;  // two lit lines show as -1
      else if (c != clBtnFace()) v.litLine = -2;                  // a colour no line has at rest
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
    Click("SpeedButton2");
    return out;
  }

  // Start and the Next presses up to and including the input of the mass.
  Outcome RunToInput(const QString& typed, Leave leave = Leave::Ok) {
    Start();
    Next();
    return Next(typed, leave);
  }

 private slots:
  void init() {
    StepNo = 0;
    Mass = 0;
    Force = 0;
    SetDecimalMark(u',');
    QVERIFY(Open());
  }
  void cleanup() { form.reset(); }

  // The whole lesson with the mass 10, one row per press.
  void lessonWithMassTen() {
    const QString restG = QStringLiteral("   ?!"), restM = QStringLiteral("     ?!"), restF = QStringLiteral("        ?!");
    using S = Shade;
    const struct {
      const char* after;
      View expected;
    } rows[] = {
        {"start-up", {0, restG, restM, restF, S::Rest, S::Rest, S::Rest, {}, true, false, true}},
        {"Start", {0, "9,81", restM, restF, S::Yellow, S::Rest, S::Rest, {}, false, true, true}},
        {"Next 1", {5, "9,81", restM, restF, S::Rest, S::Rest, S::Rest, {kPrompt}, false, true, true}},
        {"Next 2", {6, "9,81", "10", restF, S::Rest, S::Yellow, S::Rest, {kPrompt + "10"}, false, true, true}},
        {"Next 3", {7, "9,81", "10", "98,1", S::Orange, S::Orange, S::Yellow, {kPrompt + "10"}, false, true, true}},
        {"Next 4",
         {8, "9,81", "10", "98,1", S::Rest, S::Rest, S::Orange, {kPrompt + "10", kForce + "98,1"}, false, true, true}},
        {"Next 5",
         {0, "9,81", "10", "98,1", S::Rest, S::Rest, S::Rest, {kPrompt + "10", kForce + "98,1"}, false, false, true}},
        {"Stop", {0, "   ?!", "   ?!", restF, S::Rest, S::Rest, S::Rest, {}, true, false, true}},
    };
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
    }
    QCOMPARE(Mass, 10.0);
    QCOMPARE(StepNo, 0);
  }

  void inputDialogAsksForTheMass() {
    const Outcome out = RunToInput(QStringLiteral("5"));
    QVERIFY(out.dialogShown);
    QCOMPARE(out.dialogTitle, QString::fromUtf16(u"Введіть число"));
    QCOMPARE(out.dialogPrompt, QString::fromUtf16(u"Введіть масу"));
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
    const Outcome input = RunToInput(typed);
    QVERIFY(!input.errorShown);
    QCOMPARE(control<QLineEdit>("Edit2")->text(), m);
    QCOMPARE(control<Memo>("Memo1")->lines(), QStringList{kPrompt + m});
    QVERIFY(!Next().errorShown);
    QCOMPARE(control<QLineEdit>("Edit3")->text(), f);
    QVERIFY(!Next().errorShown);
    QCOMPARE(control<Memo>("Memo1")->lines(), (QStringList{kPrompt + m, kForce + line}));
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

  // A failed input leaves line 6 lit, the m cell and the screen as they were,
  // and the next step computes with the mass of before.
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
    for (const bool laterRun : {false, true}) {
      if (laterRun) {  // a run that accepted 10 before
        Stop();
        RunToInput(QStringLiteral("10"));
        Stop();
      }
      const Outcome out = RunToInput(typed, static_cast<Leave>(leave));
      QVERIFY(out.errorShown);
      QCOMPARE(out.errorText, message);
      QCOMPARE(out.errorCaption, QApplication::applicationName());
      QCOMPARE(StepNo, 2);
      const View seen = Look();
      QCOMPARE(seen.litLine, 6);
      QCOMPARE(seen.m, laterRun ? QStringLiteral("   ?!") : QStringLiteral("     ?!"));
      QCOMPARE(seen.mShade, Shade::Rest);
      QCOMPARE(seen.screen, QStringList{kPrompt});
      QTRY_COMPARE(QApplication::focusWidget(), control("Edit4"));

      QVERIFY(!Next().errorShown);
      QCOMPARE(Look().litLine, 7);
      QCOMPARE(control<QLineEdit>("Edit3")->text(), laterRun ? QStringLiteral("98,1") : QStringLiteral("0"));
    }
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
    QCOMPARE(Force, 0.0);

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
    QCOMPARE(StepNo, 5);
    Stop();
    Start();
    const View again = Look();
    QCOMPARE(again.g, QStringLiteral("9,81"));
    QCOMPARE(again.gShade, Shade::Yellow);
    QVERIFY(again.screen.isEmpty());
  }

  // Start and Stop leave Mass and Force alone until steps 2 and 3 overwrite them.
  void secondRunKeepsTheValuesUntilOverwritten() {
    RunToInput(QStringLiteral("10"));
    Next();
    const double force = StoreDouble(GravityConst * 10.0L);
    QCOMPARE(Force, force);
    Stop();
    Start();
    Next();
    QCOMPARE(Mass, 10.0);
    QCOMPARE(Force, force);
    Next(QStringLiteral("2"));
    QCOMPARE(Mass, 2.0);
    QCOMPARE(Force, force);
    Next();
    QCOMPARE(Force, StoreDouble(GravityConst * 2.0L));
    QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("19,62"));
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
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  WalkthroughTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "walkthrough_test.moc"
