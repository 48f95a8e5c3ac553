// Predict mode in the real window: switched by F6, each Next first asks
// (in the caption strip and to a screen reader) and then shows the step; a
// class needs only Page Down, a learner alone answers with the line's
// button or digit, the cells' ticks or a typed value, and hears the verdict.
#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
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

  // In class: Page Down asks, Page Down shows, the mass typed once, for the
  // question; the strip and the screen reader get the same words.
  void aRemoteAsksThenShows() {
    Key(Qt::Key_F6);
    QCOMPARE(Said(), QStringList{QStringLiteral("Передбач: увімкнено. Кожен крок спершу питає, тоді показує")});
    QVERIFY(Strip()->isVisible());
    Key(Qt::Key_PageDown);
    QCOMPARE(Said(), QStringList{QStringLiteral("Програму запущено. g запис 9,81")});
    const struct {
      const char* asked;
      const char* shown;
      int litLine;  // while asked: the step not yet made
    } rows[] = {
        {"Передбач: який рядок виконається наступним?", "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:", 0},
        {"Передбач: яке значення отримає m у рядку 6?", "Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10", 5},
        {"Передбач: яке значення отримає F у рядку 7?", "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1", 6},
        {"Передбач: які комірки рядок 8 прочитає, а які запише?",
         "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1", 7},
        {"Передбач: який рядок виконається наступним?", "Програму завершено", 8},
    };
    for (const auto& row : rows) {
      const int step = TheLesson.StepNo;
      Key(Qt::Key_PageDown, QStringLiteral("10"));
      QCOMPARE(Shown(), QString::fromUtf8(row.asked));
      QCOMPARE(Said(), QStringList{QString::fromUtf8(row.asked)});
      QCOMPARE(TheLesson.StepNo, step);
      QCOMPARE(TheLesson.litLine, row.litLine);
      QVERIFY(Panel()->isVisible());
      QCOMPARE(form->height(), 494 + Strip()->height() + Panel()->height());
      Key(Qt::Key_PageDown, QStringLiteral("dialog opened twice"));
      QCOMPARE(Shown(), QString::fromUtf8(row.shown));
      QCOMPARE(Said(), QStringList{QString::fromUtf8(row.shown)});
      QCOMPARE(TheLesson.StepNo, step + 1);
      QVERIFY(!Panel()->isVisible());
      QCOMPARE(form->height(), 494 + Strip()->height());
    }
    QCOMPARE(TheLesson.Mass, 10.0);
  }

  // Alone: a digit, a click, ticks and a typed value, each told at once;
  // the count comes with the end of the program.
  void aLearnerAnswersAndIsTold() {
    Key(Qt::Key_F6);
    Key(Qt::Key_F9);
    Key(Qt::Key_F7);
    Said();
    Key(Qt::Key_5);  // a digit chooses the line, wherever the focus is
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    QCOMPARE(Shown(), QStringLiteral("Правильно"));
    QVERIFY(!Panel()->isVisible());
    QCOMPARE(form->height(), 494 + Strip()->height());
    Key(Qt::Key_F7);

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

    Key(Qt::Key_F7);
    Said();
    QTest::keyClicks(field, QStringLiteral("98.1"));  // a point, where the separator is the comma
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("ValueAnswerButton")), Qt::LeftButton);
    const QString wrong = QStringLiteral(
        "Неправильно. «98.1» не число. Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1. "
        "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми");
    QCOMPARE(Said(), QStringList{wrong});
    QCOMPARE(Shown(), wrong);
    Key(Qt::Key_F7);

    Key(Qt::Key_F7);
    Said();
    QVERIFY(Panel()->findChild<QCheckBox*>(QStringLiteral("FRead"))->isVisible());
    QVERIFY(!Panel()->findChild<QAbstractButton*>(QStringLiteral("Line5"))->isVisible());
    QTest::mouseClick(Panel()->findChild<QCheckBox*>(QStringLiteral("FRead")), Qt::LeftButton);
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("CellsAnswer")), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral("Правильно")});
    Key(Qt::Key_F7);

    Key(Qt::Key_F7);
    Said();
    QTest::mouseClick(Panel()->findChild<QAbstractButton*>(QStringLiteral("Line8")), Qt::LeftButton);
    QCOMPARE(Said(), QStringList{QStringLiteral("Неправильно. Програму завершено. Після рядка 8 іде end. — програма завершується")});
    Key(Qt::Key_F7);
    QCOMPARE(Said(), QStringList{QStringLiteral("Програму завершено. Правильних відповідей: 3 з 5")});
  }

  // A mass the step cannot read fails on the first press, as without
  // predict mode; a step back and switching off withdraw the question.
  void failuresStepsBackAndSwitchingOff() {
    Key(Qt::Key_F6);
    Key(Qt::Key_F9);
    Key(Qt::Key_F7);
    Key(Qt::Key_F7);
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
