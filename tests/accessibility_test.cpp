// What a screen reader finds in the real window: roles that keep its focus
// tracking inside the window, cells that give their whole text, memos read
// by the arrow keys, and one announcement per press.
#include <QAccessible>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "accessibility.h"
#include "form1.h"
#include "lesson.h"
#include "numbers.h"
#include "shell.h"
#include "support.h"
#include "widgets.h"

namespace {
QAccessibleInterface* Accessible(QWidget* widget) { return QAccessible::queryAccessibleInterface(widget); }
}  // namespace

class AccessibilityTest : public QObject, LessonWindow {
  Q_OBJECT

 private slots:
  void init() {
    TheLesson = Lesson();
    SetDecimalMark(u',');
    QVERIFY(Open());
  }
  void cleanup() { form.reset(); }

  void windowAndPanelsHaveTheirRoles() {
    QAccessibleInterface* window = Accessible(form.get());
    QCOMPARE(window->role(), QAccessible::Window);
    QCOMPARE(window->text(QAccessible::Name), form->windowTitle());
    const struct {
      const char* panel;
      QString name;
    } rows[] = {
        {"Panel1", QStringLiteral("Програма")},
        {"Panel2", QStringLiteral("Пам'ять")},
        {"Panel3", QString()},
        {"Panel4", control<BevelPanel>("Panel4")->caption().trimmed()},
        {"Panel5", control<BevelPanel>("Panel5")->caption().trimmed()},
    };
    for (const auto& row : rows) {
      QAccessibleInterface* panel = Accessible(control(row.panel));
      QCOMPARE(panel->role(), QAccessible::Grouping);
      QCOMPARE(panel->text(QAccessible::Name), row.name);
    }
    QVERIFY(!rows[4].name.isEmpty() && !rows[4].name.startsWith(u' '));
  }

  // Between a control that takes the focus and the window, nothing that a
  // screen reader could take for a window of its own.
  void nothingButTheWindowIsAWindow() {
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Memo1", "Memo2", "Edit4"}) {
      QAccessibleInterface* iface = Accessible(control(name));
      QAccessibleInterface* top = nullptr;
      for (QAccessibleInterface* up = iface->parent(); up && up->role() != QAccessible::Application;
           up = up->parent()) {
        top = up;
        if (up->object() == form.get()) break;
        const QAccessible::Role role = up->role();
        QVERIFY2(role != QAccessible::Border && role != QAccessible::Window && role != QAccessible::Dialog,
                 qPrintable(QStringLiteral("%1: the ancestor %2 has the role %3")
                                .arg(name, up->object()->objectName())
                                .arg(int(role))));
      }
      QVERIFY2(top && top->object() == form.get(), name);
    }
  }

  // Every offset of a cell's text lies in one run of attributes that covers
  // the whole text; a screen reader joining runs would otherwise cut it.
  void cellsGiveTheirWholeText() {
    Key(Qt::Key_F9);
    Key(Qt::Key_F8);
    Key(Qt::Key_F8, QStringLiteral("-1,23456"));
    Key(Qt::Key_F8);
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
      auto* cell = control<MemoryCell>(name);
      QAccessibleInterface* iface = Accessible(cell);
      QAccessibleTextInterface* text = iface->textInterface();
      QVERIFY(text);
      const QString whole = cell->text();
      QVERIFY(whole.size() >= 4);
      QCOMPARE(iface->role(), QAccessible::EditableText);
      QCOMPARE(iface->text(QAccessible::Name), cell->accessibleName());
      QCOMPARE(iface->text(QAccessible::Value), whole);
      QVERIFY(iface->state().readOnly && iface->state().selectableText);
      QCOMPARE(text->characterCount(), int(whole.size()));
      QCOMPARE(text->text(0, text->characterCount()), whole);
      for (int offset = 0; offset < whole.size(); ++offset) {
        int start = -1, end = -1;
        text->attributes(offset, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, int(whole.size()));
      }
      int start = -1, end = -1;
      QCOMPARE(text->textAtOffset(1, QAccessible::LineBoundary, &start, &end), whole);
      // Tabbing in selects the whole text, and the screen reader is told so.
      cell->setFocus(Qt::TabFocusReason);
      cell->selectAll();
      QCOMPARE(text->selectionCount(), 1);
      text->selection(0, &start, &end);
      QCOMPARE(std::pair(start, end), std::pair(0, int(whole.size())));
      text->setSelection(0, 1, 3);
      QCOMPARE(cell->selectedText(), whole.mid(1, 2));
      text->removeSelection(0);
      QCOMPARE(text->selectionCount(), 0);
      QVERIFY(text->characterRect(0).isValid());
    }
    QCOMPARE(control<QLineEdit>("Edit3")->text(), QStringLiteral("-12,11103"));
  }

  // The screen and the program text move a caret by the arrow keys, and
  // stay read-only and selectable by the mouse.
  void memosAreReadLineByLine() {
    Key(Qt::Key_F9);
    Key(Qt::Key_F8);
    Key(Qt::Key_F8);
    Key(Qt::Key_F8);
    Key(Qt::Key_F8);
    for (const char* name : {"Memo1", "Memo2"}) {
      auto* memo = control<Memo>(name);
      if (memo == control("Memo2")) control<QTabWidget>("PageControl1")->setCurrentIndex(1);
      QVERIFY(memo->isReadOnly());
      QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByKeyboard);
      QVERIFY(memo->textInteractionFlags() & Qt::TextSelectableByMouse);
      const QString before = memo->toPlainText();
      memo->setFocus(Qt::TabFocusReason);
      QTest::keyClick(memo, Qt::Key_Home, Qt::ControlModifier);
      QCOMPARE(memo->textCursor().blockNumber(), 0);
      QTest::keyClick(memo, Qt::Key_Down);
      QCOMPARE(memo->textCursor().blockNumber(), 1);
      QTest::keyClicks(memo, QStringLiteral("x"));
      QCOMPARE(memo->toPlainText(), before);
    }
  }

  // One announcement for each press that changes the lesson, whatever has
  // the focus; none for a press that changes nothing or fails.
  void onePressOneAnnouncement() {
    QStringList said;
    connect(form->findChild<Announcer*>(), &Announcer::announced, this, [&](const QString& m) { said << m; });
    const struct {
      QKeyCombination key;
      const char* typed;
      QStringList said;
    } rows[] = {
        {Qt::Key_PageUp, "", {}},  // nothing to go back to
        {Qt::Key_F8, "", {}},      // Next is greyed
        {Qt::Key_F9, "", {QStringLiteral("Програму запущено. g запис 9,81")}},
        {Qt::Key_F8, "", {QStringLiteral("Рядок 5: Write('Введіть масу: '); Екран: Введіть масу:")}},
        {Qt::Key_F8, "abc", {}},  // the error box speaks for itself
        {Qt::Key_PageUp, "", {QStringLiteral("Крок назад. Рядок 5: Write('Введіть масу: ');")}},
        {Qt::Key_PageDown, "10", {QStringLiteral("Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10")}},
        {Qt::Key_F7, "", {QStringLiteral("Рядок 7: F:=m*g; g читання 9,81. m читання 10. F запис 98,1")}},
        {Qt::Key_F8, "",
         {QStringLiteral("Рядок 8: WriteLn('Сила тяжіння: ',F:0:4); F читання 98,1. Екран: Сила тяжіння: 98,1")}},
        {Qt::Key_F8, "", {QStringLiteral("Програму завершено")}},
        {Qt::Key_F8, "", {}},  // ended: Next is greyed
        {Qt::SHIFT | Qt::Key_F8, "", {QStringLiteral("Крок назад. Рядок 8: WriteLn('Сила тяжіння: ',F:0:4);")}},
        {Qt::Key_Escape, "", {QStringLiteral("Урок скинуто")}},
        {Qt::Key_Escape, "", {QStringLiteral("Урок скинуто")}},
    };
    int i = 0;
    for (const auto& row : rows) {
      // From a cell, as a learner who has tabbed there: the focus does not matter.
      if (i++ % 2) control("Edit2")->setFocus(Qt::TabFocusReason);
      Key(row.key, QString::fromLatin1(row.typed));
      QTRY_COMPARE(said, row.said);
      said.clear();
    }
  }

  // What a press changed while a dialog was open over the window waits for
  // the window to be active again, and is said then, once.
  void anAnnouncementWaitsForTheWindow() {
    Key(Qt::Key_F9);
    Key(Qt::Key_F8);
    QStringList said;
    connect(form->findChild<Announcer*>(), &Announcer::announced, this, [&](const QString& m) { said << m; });
    ModalAnswer dialog(
        [&](QWidget* modal) {
          QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), QStringLiteral("10"));
          modal->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        },
        QStringLiteral("PromptDialog"));
    // The offscreen platform leaves the window inactive after the dialog, as
    // a window manager does for a moment.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F8);
    QVERIFY(dialog.answered());
    QVERIFY(!form->isActiveWindow());
    QTest::qWait(50);
    QCOMPARE(said, QStringList());
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QTRY_COMPARE(said, QStringList{QStringLiteral("Рядок 6: ReadLn(m); m запис 10. Екран: Введіть масу: 10")});
    // Activated again, it has nothing more to say.
    form->activateWindow();
    QTest::qWait(50);
    QCOMPARE(said.size(), 1);
  }

  // Where there are announcement events, the notification stays hidden;
  // before them it is shown for each message, and never seen: it has no size.
  void theNotificationIsNeverSeen() {
    Key(Qt::Key_F9);
    auto* announcer = form->findChild<Announcer*>();
    QVERIFY(announcer);
    QCOMPARE(announcer->size(), QSize(0, 0));
    QCOMPARE(announcer->focusPolicy(), Qt::NoFocus);
    QCOMPARE(announcer->message(), QStringLiteral("Програму запущено. g запис 9,81"));
    QCOMPARE(Accessible(announcer)->role(), QAccessible::Notification);
    QCOMPARE(Accessible(announcer)->text(QAccessible::Name), announcer->message());
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
    QVERIFY(!announcer->isVisible());
#else
    QVERIFY(announcer->isVisible());
#endif
  }
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  AccessibilityTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "accessibility_test.moc"
