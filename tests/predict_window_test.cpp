// Predict mode in the real window: switched by F6, each Next asks one of
// the step's questions (in the caption strip and to a screen reader) and
// the one after them shows the step; a class needs only Page Down, a learner
// alone answers with the line's button or digit, a click on the listing, the
// cells' clicks or ticks, or a typed value, and hears the verdict.
#include <QAbstractButton>
#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTest>

#include "accessibility.h"
#include "caption.h"
#include "form1.h"
#include "lesson.h"
#include "numbers.h"
#include "predict.h"
#include "shell.h"
#include "support.h"
#include "switches.h"
#include "widgets.h"

class PredictWindowTest : public QObject, LessonWindow {
  Q_OBJECT

  QStringList said_;

  CaptionStrip* Strip() const { return form->findChild<CaptionStrip*>(); }
  AnswerPanel* Panel() const { return form->findChild<AnswerPanel*>(); }
  QString Shown() const { return Strip()->text(); }
  // What was said since the last call.
  QStringList Said() {
    QTest::qWait(10);
    return std::exchange(said_, {});
  }

 private slots:
  void init() {
    TheLesson = Lesson();
    TheSwitches = Switches();
    TheWords.clear();
    ThePrediction.Reset();
    SetDecimalMark(u',');
    QVERIFY(Open());
    connect(form->findChild<Announcer*>(), &Announcer::announced, this, [this](const QString& m) { said_ << m; });
  }
  void cleanup() { form.reset(); }

  // In class: each Page Down asks the step's next question, and the one
  // after its last shows the step; the mass is typed once, for m's value.
  // The strip and the screen reader get the same words.
  void aRemoteAsksThenShows() {
    Key(Qt::Key_F6);
    QCOMPARE(Said(), QStringList{QStringLiteral("Передбач: увімкнено. Кожен крок спершу питає, тоді показує")});
    QVERIFY(Strip()->isVisible());
    Key(Qt::Key_PageDown);
    QCOMPARE(Said(), QStringList{QStringLiteral("Програму запущено. g запис 9,81")});
    const char* const line = "Передбач: який рядок виконається наступним?";
    const struct {
      const char* said;
      int stepNo;  // after the press: a question leaves the step unmade
      bool asks;
      const char* typed = "x";  // a dialog opened by any other press fails the step
    } rows[] = {
        {line, 0, true},
        {"Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:", 1, false},
        // Each question after an unanswered one says that one's answer first.
        {line, 1, true},
        {"Рядок 6: ReadLn(m); Передбач: які комірки рядок 6 прочитає, а які запише?", 1, true},
        {"Рядок 6: m запис. Передбач: яке значення отримає m у рядку 6?", 1, true, "10"},
        {"Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10", 2, false},
        {line, 2, true},
        {"Рядок 7: F:=m*g; Передбач: які комірки рядок 7 прочитає, а які запише?", 2, true},
        {"Рядок 7: g читання, m читання, F запис. Передбач: яке значення отримає F у рядку 7?", 2, true},
        {"Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1", 3, false},
        {line, 3, true},
        {"Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); Передбач: які комірки рядок 8 прочитає, а які запише?", 3, true},
        {"Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1", 4, false},
        {line, 4, true},
        {"Програму завершено", 5, false},
    };
    for (const auto& row : rows) {
      const QString said = QString::fromUtf8(row.said);
      const int litLine = TheLesson.litLine;
      Key(Qt::Key_PageDown, QString::fromUtf8(row.typed));
      QCOMPARE(Shown(), said);
      QCOMPARE(Said(), QStringList{said});
      QCOMPARE(TheLesson.StepNo, row.stepNo);
      if (row.asks) QCOMPARE(TheLesson.litLine, litLine);
      QCOMPARE(Panel()->isVisible(), row.asks);
      QCOMPARE(form->height(), 494 + Strip()->height() + (row.asks ? Panel()->height() : 0));
      // The answers of the question's own kind, also straight after another kind's.
      QCOMPARE(Panel()->findChild<QWidget*>(QStringLiteral("Line5"))->isVisible(), said.contains(u"Передбач: який"));
      QCOMPARE(Panel()->findChild<QWidget*>(QStringLiteral("gRead"))->isVisible(), said.contains(u"комірки"));
      QCOMPARE(Panel()->findChild<QWidget*>(QStringLiteral("ValueAnswer"))->isVisible(), said.contains(u"значення"));
    }
    QCOMPARE(TheLesson.Mass, 10.0);
    QCOMPARE(ThePrediction.Questions(), 10);
  }

  // A value pasted from a spreadsheet's cell, which ends in a line break,
  // reads as the cell's number, as in the input dialog.
  void aPastedValueKeepsToItsLine() {
    Key(Qt::Key_F6);
    Key(Qt::Key_F9);
    for (int press = 0; press < 4; ++press) Key(Qt::Key_F7);
    Key(Qt::Key_F7, QStringLiteral("10"));
    auto* field = Panel()->findChild<QLineEdit*>(QStringLiteral("ValueAnswer"));
    QVERIFY(field->isVisible());
    Said();
    QGuiApplication::clipboard()->setText(QStringLiteral("10\r\n"));
    QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
  }

  // Alone: a digit, the line's button, a click on the listing or on the
  // program text, clicks on the cells, ticks by the mouse or the keyboard, a
  // typed value, each told at once; the count, of all ten questions, comes
  // with the end of the program.
  void aLearnerAnswersAndIsTold() {
    Key(Qt::Key_F6);
    Key(Qt::Key_F9);
    Key(Qt::Key_F7);
    Said();
    // Held with Ctrl or Alt, a digit is some other key's; on the keypad it is the digit.
    Key(Qt::CTRL | Qt::Key_5);
    Key(Qt::ALT | Qt::Key_5);
    QCOMPARE(Said(), QStringList());
    Key(Qt::KeypadModifier | Qt::Key_5);  // a digit chooses the line, wherever the focus is
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    QCOMPARE(Shown(), QStringLiteral("Правильно"));
    QVERIFY(!Panel()->isVisible());
    QCOMPARE(form->height(), 494 + Strip()->height());
    Key(Qt::Key_F7);

    Key(Qt::Key_F7);
    Said();
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("Line6")), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});

    // The cells: a click goes round read, written, none, and the ticks show it.
    Key(Qt::Key_F7);
    Said();
    auto* mWritten = Panel()->findChild<QCheckBox*>(QStringLiteral("mWritten"));
    auto* mRead = Panel()->findChild<QCheckBox*>(QStringLiteral("mRead"));
    QVERIFY(mWritten->isVisible());
    QVERIFY(!Panel()->findChild<QAbstractButton*>(QStringLiteral("Line5"))->isVisible());
    const struct {
      const char* cell;
      const char* said;
      bool read, written;
    } clicks[] = {
        {"Edit2", "Вибрано: m читання", true, false},
        {"Edit2", "Вибрано: m запис", false, true},
        {"Edit1", "Вибрано: g читання", true, false},
        {"Edit1", "Вибрано: g запис", false, true},
        {"Edit1", "g не вибрано", false, false},
    };
    for (const auto& click : clicks) {
      QTest::mouseClick(control(click.cell), Qt::LeftButton);
      QCOMPARE(Said(), QStringList{QString::fromUtf8(click.said)});
      QCOMPARE(QApplication::focusWidget(), control("Edit4"));  // as a click on a cell always does
      QCOMPARE(mRead->isChecked() || Panel()->findChild<QCheckBox*>(QStringLiteral("gRead"))->isChecked(),
               click.read);
    }
    QVERIFY(mWritten->isChecked());
    QVERIFY(!mRead->isChecked());
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("CellsAnswer")), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});

    Key(Qt::Key_F7, QStringLiteral("10"));
    auto* field = Panel()->findChild<QLineEdit*>(QStringLiteral("ValueAnswer"));
    QVERIFY(field->isVisible());
    QCOMPARE(QApplication::focusWidget(), field);
    Said();
    QTest::keyClicks(field, QStringLiteral("10,0"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));  // back where the lesson keeps it
    Key(Qt::Key_F7);

    // Line 7 by a click on its row in the listing, below its statement, in
    // the rows' spacing; the right button's release answers nothing.
    Key(Qt::Key_F7);
    Said();
    QTest::mouseRelease(control("Label14"), Qt::RightButton, {}, QPoint(4, 10));
    QCOMPARE(Said(), QStringList());
    QTest::mouseClick(control("Panel1"), Qt::LeftButton, {}, QPoint(40, control("Label14")->geometry().bottom() + 2));
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    QTest::mouseClick(control("Label14"), Qt::LeftButton);  // answered already
    QCOMPARE(Said(), QStringList());

    // The cells by ticks and a click, mixed.
    Key(Qt::Key_F7);
    Said();
    QTest::mouseClick(Panel()->findChild<QCheckBox*>(QStringLiteral("gRead")), Qt::LeftButton);
    QTest::mouseClick(Panel()->findChild<QCheckBox*>(QStringLiteral("FWritten")), Qt::LeftButton);
    QTest::mouseClick(control("Edit2"), Qt::LeftButton);
    QVERIFY(mRead->isChecked());
    QCOMPARE(ThePrediction.Chosen(), (std::array<Role, 3>{Role::Read, Role::Read, Role::Written}));
    Said();
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("CellsAnswer")), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});

    Key(Qt::Key_F7);
    Said();
    QTest::keyClicks(field, QStringLiteral("98.1"));  // a point, where the separator is the comma
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("ValueAnswerButton")), Qt::LeftButton);
    const QString wrong = QStringLiteral(
        "Неправильно. «98.1» не число. F запис 98,1. "
        "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми");
    QCOMPARE(Said(), QStringList{wrong});
    QCOMPARE(Shown(), wrong);
    Key(Qt::Key_F7);

    // Line 9's number, greyed as the numbers are, is a wrong answer for line 8.
    Key(Qt::Key_F7);
    Said();
    QTest::mouseClick(control("Label17"), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral(
                         "Неправильно. Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); Програма лінійна: рядки виконуються "
                         "по черзі, і після рядка 7 іде рядок 8")});
    // The cells of line 8 by the keyboard alone: the first tick has the
    // focus, Tab goes on to the others and the answer's button, Space ticks.
    Key(Qt::Key_F7);
    Said();
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("gRead"));
    for (const char* name : {"mRead", "FRead"}) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), QString::fromLatin1(name));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    for (int i = 0; i < 4; ++i) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("CellsAnswer"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));
    Key(Qt::Key_F7);

    // The end by a click on line 9 of the program text, on the second tab.
    Key(Qt::Key_F7);
    Said();
    auto* text = control<Memo>("Memo2");
    form->findChild<QTabWidget*>()->setCurrentIndex(1);
    QTextCursor nine(text->document()->findBlockByNumber(8));
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(nine).center() + QPoint(8, 0));
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    Key(Qt::Key_F7);
    QCOMPARE(Said(), QStringList{QStringLiteral(
                         "Програму завершено. Правильних відповідей: 8 з 10")});
  }

  // Clicks on the listing, the program text and the cells answer only the
  // question of their kind while it waits; with predict mode off they do
  // what they always did, and the window makes nothing new.
  void clicksOnlyWhereAsked() {
    auto* text = control<Memo>("Memo2");
    // The cells last: a click on one gives the focus back to the sink.
    const auto clickAll = [&] {
      QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(QTextCursor(text->document())).center());
      for (const char* name : {"Label14", "Label13", "Panel1", "Edit1", "Edit2", "Edit3"})
        QTest::mouseClick(control(name), Qt::LeftButton, {}, QPoint(4, 10));
    };
    Key(Qt::Key_F9);
    Key(Qt::Key_F7);
    const Lesson lesson = TheLesson;
    Said();
    clickAll();
    QCOMPARE(Said(), QStringList());
    QCOMPARE(TheLesson, lesson);
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));
    QCOMPARE(Strip(), nullptr);
    QCOMPARE(Panel(), nullptr);
    QCOMPARE(form->size(), QSize(800, 494));

    Key(Qt::Key_F6);
    Key(Qt::Key_F7);  // line 6 asked: the cells' clicks do nothing
    Said();
    for (const char* cell : {"Edit1", "Edit2", "Edit3"}) QTest::mouseClick(control(cell), Qt::LeftButton);
    QCOMPARE(Said(), QStringList());
    QCOMPARE(ThePrediction.Answers(), 0);
    Key(Qt::Key_F7);  // the cells asked: the listing's clicks do nothing
    Said();
    QTest::mouseClick(control("Label12"), Qt::LeftButton);
    QTest::mouseClick(text->viewport(), Qt::LeftButton, {}, text->cursorRect(QTextCursor(text->document())).center());
    QCOMPARE(Said(), QStringList());
    QCOMPARE(ThePrediction.Answers(), 0);
    // Nor do they once predict mode is off again.
    Key(Qt::Key_F6);
    Said();
    clickAll();
    QCOMPARE(Said(), QStringList());
    QCOMPARE(TheLesson, lesson);
    QCOMPARE(form->size(), QSize(800, 494));
  }

  // A mass the step cannot read fails on the first press, as without
  // predict mode; a step back and switching off withdraw the question.
  void failuresStepsBackAndSwitchingOff() {
    Key(Qt::Key_F6);
    Key(Qt::Key_F9);
    Key(Qt::Key_F7);
    Key(Qt::Key_F7);
    Key(Qt::Key_F7);
    Key(Qt::Key_F7);  // line 6 and its cells asked
    Key(Qt::Key_F7, QStringLiteral("abc"));
    QCOMPARE(TheLesson.StepNo, 2);  // failed in the input, as a plain Next does
    QCOMPARE(TheLesson.litLine, 6);
    QVERIFY(!ThePrediction.Asked());
    QVERIFY(!Panel()->isVisible());

    Key(Qt::Key_PageUp);
    Key(Qt::Key_F7, QStringLiteral("10"));
    QVERIFY(ThePrediction.Asked());
    Key(Qt::Key_PageUp);
    QVERIFY(!ThePrediction.Asked());
    QVERIFY(!Panel()->isVisible());
    QCOMPARE(TheLesson.StepNo, 0);

    // A row of the trace table chosen is a step back too.
    Key(Qt::Key_F7);
    Key(Qt::Key_F7);
    Key(Qt::Key_F7, QStringLiteral("10"));
    QCOMPARE(TheLesson.StepNo, 1);
    QVERIFY(ThePrediction.Asked());
    // Its last row is where the lesson is: no step back, and the question waits on.
    form->TraceRowChosen(1);
    QVERIFY(ThePrediction.Asked());
    QVERIFY(Panel()->isVisible());
    QCOMPARE(TheLesson.StepNo, 1);
    form->TraceRowChosen(0);
    QVERIFY(!ThePrediction.Asked());
    QVERIFY(!Panel()->isVisible());
    QCOMPARE(TheLesson.StepNo, 0);

    Key(Qt::Key_F7);
    QVERIFY(Panel()->isVisible());
    Said();
    Key(Qt::Key_F6);
    QCOMPARE(Said(), QStringList{QStringLiteral("Передбач: вимкнено")});
    QVERIFY(!Panel()->isVisible());
    QVERIFY(!Strip()->isVisible());
    QCOMPARE(form->size(), QSize(800, 494));
    Key(Qt::Key_5);  // no question: a digit does nothing
    QCOMPARE(Said(), QStringList());
    Key(Qt::Key_F7);
    QCOMPARE(TheLesson.StepNo, 1);
  }
};

QTEST_MAIN(PredictWindowTest)
#include "predict_window_test.moc"
