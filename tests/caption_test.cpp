// The caption strip in the real window: switched by F3 and by the command
// line, it shows after each press the sentence a screen reader hears, and
// the window grows to hold it and shrinks back.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QMenu>
#include <QTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include "accessibility.h"
#include "caption.h"
#include "form1.h"
#include "lesson.h"
#include "numbers.h"
#include "shell.h"
#include "support.h"
#include "switches.h"

class CaptionTest : public QObject, LessonWindow {
  Q_OBJECT

  CaptionStrip* Strip() const { return form->findChild<CaptionStrip*>(); }

  static constexpr QSize kContent{800, 494};

 private slots:
  void init() {
    TheLesson = Lesson();
    TheSwitches = Switches();
    TheWords.clear();
    SetDecimalMark(u',');
    QVERIFY(Open());
  }
  void cleanup() { form.reset(); }

  // Off, the window is as it always was; F3 shows the strip under the
  // content and grows the window by its height, F3 again takes both back.
  // A screen reader is told of each switch.
  void f3SwitchesTheStripAndTheWindowFits() {
    QStringList said;
    connect(form->findChild<Announcer*>(), &Announcer::announced, this, [&](const QString& m) { said << m; });
    QVERIFY(!Strip());  // not even made: the window as it always was
    QCOMPARE(form->size(), kContent);
    QCOMPARE(form->minimumSize(), kContent);
    QCOMPARE(form->maximumSize(), kContent);

    Key(Qt::Key_F3);
    QVERIFY(Strip()->isVisible());
    const QRect strip = Strip()->geometry();
    QCOMPARE(strip.top(), kContent.height());
    QCOMPARE(strip.left(), 0);
    QCOMPARE(strip.width(), kContent.width());
    QVERIFY(strip.height() >= 2 * QFontMetrics(Strip()->font()).lineSpacing());
    QTRY_COMPARE(form->size(), QSize(kContent.width(), kContent.height() + strip.height()));
    QCOMPARE(form->maximumSize(), form->size());  // still not resizable by hand
    QTRY_COMPARE(said, QStringList{QStringLiteral("Підпис кроку ввімкнено")});

    Key(Qt::Key_F3);
    QVERIFY(!Strip()->isVisible());
    QTRY_COMPARE(form->size(), kContent);
    QCOMPARE(form->maximumSize(), kContent);
    QTRY_COMPARE(said.size(), 2);
    QCOMPARE(said.back(), QStringLiteral("Підпис кроку вимкнено"));
  }

  // After each press the strip holds exactly what the screen reader was
  // told; a press that says nothing (Next greyed, nothing to go back to) and
  // a failed step leave the words as they were. What is heard is the same
  // with the strip as without it.
  void theStripHoldsTheLastSentence() {
    const struct {
      QKeyCombination key;
      const char* typed;
      const char* shown;
    } rows[] = {
        {Qt::Key_PageUp, "", ""},
        {Qt::Key_F9, "", "Програму запущено. g запис 9,81"},
        {Qt::Key_F8, "", "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
        {Qt::Key_F8, "abc", "Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:"},
        {Qt::Key_PageUp, "", "Крок назад. Рядок 5: Write('Введіть масу: ');"},
        {Qt::Key_PageDown, "10", "Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10"},
        {Qt::Key_F7, "", "Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1"},
        {Qt::Key_F8, "", "Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1"},
        {Qt::Key_F8, "", "Програму завершено"},
        {Qt::Key_F8, "", "Програму завершено"},
        {Qt::Key_Escape, "", "Урок скинуто"},
        {Qt::Key_PageUp, "", "Урок скинуто"},
    };
    QStringList heard[2];
    for (const bool on : {false, true}) {
      TheLesson = Lesson();
      TheWords.clear();
      form.reset();
      TheSwitches.caption = on;
      QVERIFY(Open());
      QCOMPARE(Strip() && Strip()->isVisible(), on);
      connect(form->findChild<Announcer*>(), &Announcer::announced, this, [&, on](const QString& m) { heard[on] << m; });
      for (const auto& row : rows) {
        Key(row.key, QString::fromLatin1(row.typed));
        const QString shown = QString::fromUtf8(row.shown);
        QCOMPARE(QString::fromStdString(TheWords), shown);
        if (!on) continue;
        QCOMPARE(Strip()->text(), shown);
        QCOMPARE(form->height(), kContent.height() + Strip()->height());
      }
      QTest::qWait(20);
    }
    QVERIFY(!heard[0].isEmpty());
    QCOMPARE(heard[1], heard[0]);
  }

  // Big enough for the back of a classroom: larger than the listing's lines.
  // A text too long for one line wraps, a word too long for the strip
  // breaks where it must, and the window grows with the lines.
  void largeTextWrapsAndTheWindowGrows() {
    Key(Qt::Key_F3);
    QVERIFY(QFontInfo(Strip()->font()).pixelSize() >= 30);
    // Asked for bold; Wine's stand-in for Arial may report another weight.
    QVERIFY(Strip()->font().bold());
    const int twoLines = Strip()->height();
    const QString number = QString(60, u'7');  // one word wider than the strip
    QCOMPARE(Strip()->heightForWidth(kContent.width()), twoLines);
    Strip()->setText(number + u' ' + number + u' ' + number);
    QVERIFY(Strip()->heightForWidth(kContent.width()) >= twoLines * 2);
    // The window takes the height of what it shows.
    TheWords = Strip()->text().toStdString();
    Key(Qt::Key_F3);
    Key(Qt::Key_F3);
    QCOMPARE(Strip()->height(), Strip()->heightForWidth(kContent.width()));
    QTRY_COMPARE(form->height(), kContent.height() + Strip()->height());
  }

  // For the mouse: a right click where no control has a menu of its own
  // offers the switches and the trace table, ticked as they stand and named
  // with their keys.
  void aRightClickOffersTheSwitches() {
    QStringList said, items;
    connect(form->findChild<Announcer*>(), &Announcer::announced, this, [&](const QString& m) { said << m; });
    const auto choose = [&](int downs) {
      QTimer::singleShot(50, this, [&, downs] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        items.clear();
        for (const QAction* action : menu->actions())
          items << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString()) + u' ' + action->toolTip();
        for (int i = 0; i < downs; ++i) QTest::keyClick(menu, Qt::Key_Down);
        QTest::keyClick(menu, Qt::Key_Return);
      });
      // A right click on the listing's first line, as the window system turns it into a menu's request.
      QWidget* line = control("Label5");
      QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(line, &click);
    };
    choose(1);
    QCOMPARE(items, (QStringList{QStringLiteral("Підпис кроку\tF3 Підпис кроку: F3"),
                                 QStringLiteral("Передбач\tF6 Передбач: F6"),
                                 QStringLiteral("Трасувальна таблиця\tF4 Трасувальна таблиця: F4")}));
    QTRY_VERIFY(TheSwitches.caption);
    QVERIFY(Strip()->isVisible());
    choose(2);
    QCOMPARE(items.value(0), QStringLiteral("Підпис кроку\tF3 [x] Підпис кроку: F3"));
    QTRY_VERIFY(TheSwitches.predict);
    choose(1);
    QTRY_VERIFY(!TheSwitches.caption);
    QCOMPARE(said, (QStringList{QStringLiteral("Підпис кроку ввімкнено"),
                                QStringLiteral("Передбач: увімкнено. Кожен крок спершу питає, тоді показує"),
                                QStringLiteral("Підпис кроку вимкнено")}));
    QVERIFY(Strip()->isVisible());  // predict mode keeps it
  }

  // --caption switches it on before the window opens; nothing else does.
  void theCommandLineSwitchesItOn() {
    const struct {
      QStringList arguments;
      Switches switches;
    } rows[] = {
        {{"gravity"}, {}},
        {{"gravity", "--caption"}, {true, false}},
        {{"gravity", "--predict"}, {false, true}},
        {{"gravity", "--predict", "--caption"}, {true, true}},
        {{"gravity", "-caption", "caption"}, {}},
    };
    for (const auto& row : rows) {
      TheSwitches = Switches();
      std::vector<QByteArray> bytes;
      std::vector<char*> argv;
      for (const QString& argument : row.arguments) bytes.push_back(argument.toUtf8());
      for (QByteArray& b : bytes) argv.push_back(b.data());
      SwitchOn(static_cast<int>(argv.size()), argv.data());
      QVERIFY2(TheSwitches == row.switches, qPrintable(row.arguments.join(u' ')));
    }
    TheSwitches = {true, false};
    form.reset();
    QVERIFY(Open());
    QVERIFY(Strip()->isVisible());
    QCOMPARE(form->height(), kContent.height() + Strip()->height());
  }
};

QTEST_MAIN(CaptionTest)
#include "caption_test.moc"
