// The trace table's window on the offscreen platform: opened and closed by
// its key and its button, its rows and how they mark the values, the
// lesson's keys in it, and a chosen row leaving the lesson's window exactly
// as steps back leave it.
#include <QAccessible>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolTip>

#include "accessibility.h"
#include "form1.h"
#include "lesson.h"
#include "look.h"
#include "numbers.h"
#include "shell.h"
#include "support.h"
#include "trace.h"
#include "tracetable.h"
#include "worksheet.h"

namespace {
const QString kPrompt = QStringLiteral("Введіть масу: ");
}

class TraceTableTest : public QObject, LessonWindow {
  Q_OBJECT

  TraceTable* Table() const { return form->findChild<TraceTable*>(); }
  QTableWidget* Rows() const { return Table()->table(); }

  // Sends a key to the widget with the focus, as the keyboard would; to the
  // table when the offscreen platform has given the focus back to none
  // after the input dialog.
  void Key(Qt::Key key) const {
    QWidget* focus = QApplication::focusWidget();
    if (!focus) focus = Table() && Table()->isVisible() ? static_cast<QWidget*>(Rows()) : form.get();
    QTest::keyClick(focus, key);
  }

  // Presses Next by its key where the focus is, typing `typed` into the
  // input dialog and pressing OK on the error box that may follow.
  QString NextByKey(const QString& typed = {}) {
    QString error;
    ModalAnswer dialog(
        [&](QWidget* modal) {
          QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), typed);
          modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        QStringLiteral("PromptDialog"));
    ModalAnswer box(
        [&](QWidget* modal) {
          error = qobject_cast<QMessageBox*>(modal)->text();
          qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
        },
        QStringLiteral("ErrorBox"));
    Key(Qt::Key_PageDown);
    return error;
  }

  QStringList RowTexts(int row) const {
    QStringList texts;
    for (int c = 0; c < Rows()->columnCount(); ++c) texts << Rows()->item(row, c)->text();
    return texts;
  }

  // Opens a window on `lesson`, with the table open when `open`.
  bool OpenOn(const Lesson& lesson, bool open) {
    TheLesson = lesson;
    TheTraceView.open = open;
    return Open();
  }

 private slots:
  void init() {
    SetDecimalMark(u',');
    TheTraceView.open = false;
    TheLesson = Lesson();
    QVERIFY(Open());
  }
  void cleanup() {
    form.reset();
    TheTraceView.open = false;
  }

  // Closed, nothing of the table exists; F4 opens it beside the window and
  // gives it the focus, F4 there or its button closes it and the lesson's
  // window has the focus back.
  void keyAndButtonOpenAndClose() {
    QVERIFY(!Table());
    Key(Qt::Key_F4);
    QVERIFY(TheTraceView.open);
    QVERIFY(Table() && Table()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(Table()));
    QCOMPARE(Table()->windowTitle(), QStringLiteral("Трасувальна таблиця"));
    Key(Qt::Key_F4);
    QVERIFY(!TheTraceView.open);
    QVERIFY(!Table()->isVisible());
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    Key(Qt::Key_F4);
    QVERIFY(Table()->isVisible());
    auto* close = Table()->findChild<QPushButton*>(QStringLiteral("CloseTrace"));
    QCOMPARE(close->toolTip(), QStringLiteral("Закрити таблицю: F4"));
    close->click();
    QVERIFY(!TheTraceView.open);
    QVERIFY(!Table()->isVisible());
    // The window manager's close button closes it as well.
    Key(Qt::Key_F4);
    QVERIFY(Table()->isVisible());
    Table()->close();
    QVERIFY(!TheTraceView.open);
    QVERIFY(!Table()->isVisible());
  }

  // The lesson's keys drive it from either window; a failed input's error
  // box, right after the input dialog, belongs to the window the step was
  // made in, and that window has its focus back once it is dismissed.
  void errorBoxOverTheWindowOfTheStep() {
    Key(Qt::Key_F4);
    QVERIFY(QTest::qWaitForWindowActive(Table()));
    for (QWidget* window : {static_cast<QWidget*>(form.get()), static_cast<QWidget*>(Table())}) {
      const QString name = window->objectName();
      Key(Qt::Key_Escape);
      window->activateWindow();
      QVERIFY(QTest::qWaitForWindowActive(window));
      QTRY_VERIFY2(QApplication::focusWidget() && QApplication::focusWidget()->window() == window, qPrintable(name));
      QWidget* focus = QApplication::focusWidget();
      Key(Qt::Key_F9);
      Key(Qt::Key_PageDown);
      QWidget* owner = nullptr;
      ModalAnswer dialog(
          [](QWidget* modal) {
            QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), QStringLiteral("abc"));
            modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
          },
          QStringLiteral("PromptDialog"));
      ModalAnswer box(
          [&](QWidget* modal) {
            owner = modal->parentWidget();
            qobject_cast<QMessageBox*>(modal)->button(QMessageBox::Ok)->click();
          },
          QStringLiteral("ErrorBox"));
      Key(Qt::Key_PageDown);
      QVERIFY2(box.answered(), qPrintable(name));
      QVERIFY2(owner == window, qPrintable(name + " owns no box, " + (owner ? owner->objectName() : QStringLiteral("none")) + " does"));
      QTRY_VERIFY2(QApplication::activeWindow() == window, qPrintable(name));
      QCOMPARE(QApplication::focusWidget(), focus);
    }
  }

  // What a press made in the table's window changed is said once that
  // window is active again, also after the input dialog, when for a moment
  // no window is active.
  void theTableSpeaksAfterTheInputDialog() {
    Key(Qt::Key_F4);
    QTRY_COMPARE(QApplication::activeWindow(), Table());
    QStringList said;
    for (const Announcer* announcer : form->findChildren<Announcer*>())
      connect(announcer, &Announcer::announced, this, [&](const QString& m) { said << m; });
    Key(Qt::Key_F9);
    Key(Qt::Key_PageDown);
    QTRY_COMPARE(said.size(), 2);
    said.clear();
    QCOMPARE(NextByKey(QStringLiteral("10")), QString());
    Table()->activateWindow();  // as a window manager gives the dialog's owner its activation back
    QTRY_COMPARE(QApplication::activeWindow(), Table());
    QTRY_COMPARE(said, QStringList{QStringLiteral("Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10")});
    // Back in the lesson's window, the lesson's window speaks.
    said.clear();
    form->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    Key(Qt::Key_PageDown);
    QTRY_COMPARE(said, QStringList{QStringLiteral("Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1")});
  }

  // For the mouse: the window's right-click menu opens and closes the table,
  // ticked while it is open.
  void rightClickMenuOpensAndCloses() {
    for (const bool open : {false, true}) {
      QString item;
      QTimer::singleShot(50, this, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu) return;
        const QAction* last = menu->actions().value(menu->actions().size() - 1);
        item = last->text() + (last->isChecked() ? QStringLiteral(" [x]") : QString());
        for (int i = 0; i < menu->actions().size(); ++i) QTest::keyClick(menu, Qt::Key_Down);  // to the last
        QTest::keyClick(menu, Qt::Key_Return);
      });
      QWidget* line = control("Label5");
      QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5), line->mapToGlobal(QPoint(5, 5)));
      QApplication::sendEvent(line, &click);
      QCOMPARE(item, QStringLiteral("Трасувальна таблиця\tF4") + (open ? QStringLiteral(" [x]") : QString()));
      QTRY_COMPARE(TheTraceView.open, !open);
      QCOMPARE(Table() && Table()->isVisible(), !open);
    }
  }

  // The Next button's tip names the table's key on sight; what a screen
  // reader hears of the button stays as it was.
  void nextButtonsTipNamesTheKey() {
    QWidget* next = control("SpeedButton2");
    const QString own = next->toolTip();
    QHelpEvent help(QEvent::ToolTip, QPoint(5, 5), next->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(next, &help);
    QTRY_VERIFY(QToolTip::isVisible());
    QCOMPARE(QToolTip::text(), own + QStringLiteral(". Трасувальна таблиця: F4. Підпис кроку: F3. Передбач: F6"));
    QCOMPARE(next->toolTip(), own);
    QCOMPARE(QAccessible::queryAccessibleInterface(next)->text(QAccessible::Description), own);
    QToolTip::hideText();
  }

  // A whole run driven by keys inside the table's window, with a failed
  // input: each press adds its row, the failed one with its error's words,
  // the values marked by the cells' colours and words; Stop clears it.
  void rowsOfARunWithAFailedStep() {
    Key(Qt::Key_F4);
    QVERIFY(QTest::qWaitForWindowActive(Table()));
    QCOMPARE(Rows()->rowCount(), 0);
    Key(Qt::Key_PageDown);
    Key(Qt::Key_PageDown);
    QCOMPARE(NextByKey(QStringLiteral("abc")), QStringLiteral("'abc' is not a valid floating point value."));
    QCOMPARE(Rows()->rowCount(), 3);
    QCOMPARE(RowTexts(2), (QStringList{"2", "6", "ReadLn(m);\nПомилка: 'abc' is not a valid floating point value",
                                       "9,81", "?!", "?!", kPrompt}));
    Key(Qt::Key_PageUp);  // back over the failed step, which leaves with its row
    QCOMPARE(Rows()->rowCount(), 2);
    QVERIFY(NextByKey(QStringLiteral("10")).isEmpty());
    for (int i = 0; i < 3; ++i) Key(Qt::Key_PageDown);
    const QStringList expected[] = {
        {"0", "", "Програму запущено", "9,81", "?!", "?!", ""},
        {"1", "5", "Write('Введіть масу: ');", "9,81", "?!", "?!", kPrompt},
        {"2", "6", "ReadLn(m);", "9,81", "10", "?!", kPrompt + "10"},
        {"3", "7", "F:=m*g;", "9,81", "10", "98,1", kPrompt + "10"},
        {"4", "8", "WriteLn('Сила тяжіння: ',F:0:4);", "9,81", "10", "98,1", kPrompt + "10\nСила тяжіння: 98,1"},
        {"5", "", "Програму завершено", "9,81", "10", "98,1", kPrompt + "10\nСила тяжіння: 98,1"},
    };
    QCOMPARE(Rows()->rowCount(), 6);
    for (int r = 0; r < 6; ++r) QCOMPARE(RowTexts(r), expected[r]);
    QCOMPARE(Rows()->currentIndex().row(), 5);

    // Row 3, F:=m*g: g and m read, F written, in the cells' colours and words.
    const struct {
      int column;
      Role role;
      QString words;
    } marks[] = {{3, Role::Read, "9,81, читання"}, {4, Role::Read, "10, читання"}, {5, Role::Written, "98,1, запис"}};
    for (const auto& mark : marks) {
      QTableWidgetItem* item = Rows()->item(3, mark.column);
      QCOMPARE(item->background().color(), CellLook(mark.role).color);
      QCOMPARE(item->data(Qt::AccessibleTextRole).toString(), mark.words);
      QCOMPARE(QAccessible::queryAccessibleInterface(Rows())
                   ->tableInterface()
                   ->cellAt(3, mark.column)
                   ->text(QAccessible::Name),
               mark.words);
    }
    QCOMPARE(Rows()->item(5, 5)->background().color(), CellLook(Role::Rest).color);
    QCOMPARE(Rows()->item(5, 5)->data(Qt::AccessibleTextRole).toString(), QStringLiteral("98,1"));

    Key(Qt::Key_Escape);
    QCOMPARE(Rows()->rowCount(), 0);
    QVERIFY(Table()->isVisible());
  }

  // Choosing a row, by a click or by the arrow keys and Enter, leaves the
  // lesson's window as that many steps back leave it, pixel for pixel and
  // in what a screen reader hears.
  void chosenRowIsStepsBack() {
    const Lesson whole = WholeRun("10");
    for (const bool byClick : {true, false}) {
      for (int row = 0; row < 6; ++row) {
        const QString name = QStringLiteral("row %1 by %2").arg(row).arg(byClick ? "click" : "Enter");
        QVERIFY(OpenOn(whole, false));
        for (int back = row; back < 5; ++back) Key(Qt::Key_PageUp);
        const QImage stepped = form->grab().toImage();
        const Lesson steppedLesson = TheLesson;

        QVERIFY(OpenOn(whole, true));
        QStringList said;
        connect(Table()->announcer(), &Announcer::announced, this, [&](const QString& m) { said << m; });
        Table()->activateWindow();
        QTRY_VERIFY(Table()->isActiveWindow());
        if (byClick) {
          const QRect cell = Rows()->visualRect(Rows()->model()->index(row, 2));
          QTest::mouseClick(Rows()->viewport(), Qt::LeftButton, {}, cell.center());
        } else {
          Rows()->setFocus();
          for (int up = row; up < 5; ++up) QTest::keyClick(Rows(), Qt::Key_Up);
          QCOMPARE(TheLesson, whole);  // moving is not choosing
          QTest::keyClick(Rows(), Qt::Key_Return);
        }
        QVERIFY2(TheLesson == steppedLesson, qPrintable(name));
        QVERIFY2(TheLesson.History() == steppedLesson.History(), qPrintable(name));
        QVERIFY2(form->grab().toImage() == stepped, qPrintable(name));
        QCOMPARE(Rows()->rowCount(), row + 1);
        QCOMPARE(said.size(), row == 5 ? 0 : 1);
        if (row < 5) QVERIFY2(said[0].startsWith(QStringLiteral("Крок назад")), qPrintable(said[0]));
      }
    }
  }

  // The table's button and Ctrl+S save its run as a worksheet where the
  // file dialog says; cancelled, they write nothing; with no run, nothing to save.
  void worksheetFromTheTable() {
    QTemporaryDir dir;
    Key(Qt::Key_F4);
    auto* save = Table()->findChild<QPushButton*>(QStringLiteral("SaveWorksheet"));
    QCOMPARE(save->toolTip(), QStringLiteral("Зберегти таблицю як робочий аркуш: Ctrl+S"));
    QVERIFY(!save->isEnabled());
    form.reset();
    QVERIFY(OpenOn(WholeRun("10"), true));
    QTRY_VERIFY(Table()->isVisible());
    save = Table()->findChild<QPushButton*>(QStringLiteral("SaveWorksheet"));
    QVERIFY(save->isEnabled());
    const struct {
      const char* name;
      bool byKey, cancel;
    } rows[] = {{"button", false, false}, {"Ctrl+S", true, false}, {"cancelled", false, true}};
    for (const auto& row : rows) {
      const QString file = dir.filePath(QString::fromLatin1(row.name) + ".pdf");
      ModalAnswer chooser([&](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        QVERIFY(dialog);
        if (row.cancel) return dialog->reject();
        // selectFile leaves the name field alone while that field has the
        // focus, which it gets once the dialog is active: so the field too.
        dialog->selectFile(file);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
      });
      if (row.byKey) {
        Table()->activateWindow();
        QTRY_VERIFY(Table()->isActiveWindow());
        QTest::keyClick(Rows(), Qt::Key_S, Qt::ControlModifier);
      } else {
        save->click();
      }
      QVERIFY2(chooser.answered(), row.name);
      QFile written(file);
      QCOMPARE(written.open(QIODevice::ReadOnly), !row.cancel);
      if (!row.cancel) QVERIFY2(written.read(5) == "%PDF-", row.name);
    }
  }

  // The worksheet's task names the mass the run computed with, so that the
  // key's values follow from it: as the m cell shows it where that is the
  // whole mass, else as a text that reads back as it; none before the input.
  void worksheetNamesTheRunsMass_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("named");
    QTest::newRow("as the cell shows it") << "10" << "10";
    QTest::newRow("negative") << "-2,50" << "-2,5";
    QTest::newRow("exponent form") << "1e20" << "1E20";
    QTest::newRow("more places than the cell") << "1,23456" << "1,23456";
    QTest::newRow("the cell shows 0") << "0,0004" << "0,0004";
    QTest::newRow("more digits than the cell") << "123456789012345678901" << "1,2345678901234568E20";
    QTest::newRow("tiny") << "1,5e-300" << "1,5E-300";
    QTest::newRow("not read") << "abc" << "";
  }
  void worksheetNamesTheRunsMass() {
    QFETCH(QString, typed);
    QFETCH(QString, named);
    const Lesson run = WholeRun(typed.toStdString());
    const QString mass = MassOfTheRun(run);
    QCOMPARE(mass, named);
    if (!mass.isEmpty()) QCOMPARE(StoreDouble(TextToNumber(mass.toStdU16String())), run.Mass);
    Lesson started;
    started.Start();
    QCOMPARE(MassOfTheRun(started), QString());
  }

  // At its least size the table still shows every column and button whole:
  // its text smaller, the statements and screens wrap at their words, each
  // row as tall as its lines, and the tick box goes above the buttons. At
  // its own size nothing wraps, and the box is beside the buttons.
  void narrowedTheLinesWrap() {
    QVERIFY(OpenOn(WholeRun("10"), true));
    QTRY_VERIFY(Table()->isVisible());
    const QWidget* blank = Table()->findChild<QWidget*>(QStringLiteral("BlankWorksheet"));
    const QWidget* save = Table()->findChild<QWidget*>(QStringLiteral("SaveWorksheet"));
    const QWidget* close = Table()->findChild<QWidget*>(QStringLiteral("CloseTrace"));
    const QString statement = RowTexts(4)[2];  // WriteLn('Сила тяжіння: ',F:0:4);
    for (const bool narrow : {true, false}) {
      const QString name = narrow ? QStringLiteral("least size") : QStringLiteral("own size");
      const QSize size = narrow ? TraceTable::kCompact : TraceTable::kPreferred;
      Table()->resize(size);
      QTRY_COMPARE(Table()->size(), size);
      QCOMPARE(Rows()->font().pixelSize(), narrow ? TraceTable::kNarrowTextHeight : TraceTable::kTextHeight);
      const QFontMetrics metrics(Rows()->font());
      QVERIFY2(Rows()->horizontalScrollBar()->maximum() == 0, qPrintable(name));
      QCOMPARE(Rows()->columnWidth(2) < metrics.horizontalAdvance(statement), narrow);
      QVERIFY(Rows()->columnWidth(2) > metrics.horizontalAdvance(QStringLiteral("WriteLn('Сила")));
      QVERIFY(Rows()->columnWidth(6) > metrics.horizontalAdvance(QStringLiteral("тяжіння:")));
      QCOMPARE(Rows()->rowHeight(4) > 3 * metrics.height(), narrow);
      QCOMPARE(blank->geometry().bottom() < save->geometry().top(), narrow);
      for (const QWidget* part : {blank, save, close})
        QVERIFY2(Table()->rect().contains(part->geometry()), qPrintable(name + u' ' + part->objectName()));
    }
  }

  // From the command line the table opens with the window, which keeps the focus.
  void openFromTheStart() {
    form.reset();
    QVERIFY(OpenOn(WholeRun("2,5"), true));
    QVERIFY(Table() && Table()->isVisible());
    QCOMPARE(QApplication::activeWindow(), form.get());
    QCOMPARE(Rows()->rowCount(), 6);
    QCOMPARE(Rows()->item(3, 5)->text(), QStringLiteral("24,525"));
  }
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  TraceTableTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "tracetable_test.moc"
