// The input dialog, driven as a learner would.
#include <QAccessible>
#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <functional>

#include "prompt.h"
#include "shell.h"
#include "support.h"

namespace {
// A snapshot of the dialog by value: PromptText returns only after the dialog is left, so whatever
// is checked after the call must have been copied out while the widgets were still there.
struct Seen {
  QString title, prompt, selected, fieldText;
  int maxLength = 0;
  bool centred = false;
};

// Finds the widgets by their object names, so the dialog must keep a QLabel named Prompt and a
// QLineEdit named Value; both pointers are used without a null check.
Seen Look(QWidget* modal) {
  Seen seen;
  seen.title = modal->windowTitle();
  seen.prompt = modal->findChild<QLabel*>(QStringLiteral("Prompt"))->text();
  auto* field = modal->findChild<QLineEdit*>(QStringLiteral("Value"));
  seen.selected = field->selectedText();
  seen.fieldText = field->text();
  seen.maxLength = field->maxLength();
  const QPoint centre = QGuiApplication::primaryScreen()->availableGeometry().center();
  // The offsets in x and y are added up: 2 and 2 pixels make 4 and pass, 3 and 2 make 5 and fail.
  // The centre is that of the screen's available area, which leaves out space reserved for panels
  // or a taskbar.
  seen.centred = (modal->geometry().center() - centre).manhattanLength() <= 4;
  return seen;
}

// Asks for the button by its standard role instead of its caption, so a changed caption fails only
// the test that compares captions. The modal must contain a button box.
QPushButton* Button(QWidget* modal, QDialogButtonBox::StandardButton which) {
  return modal->findChild<QDialogButtonBox*>()->button(which);
}
}  // namespace

// Since PromptText blocks until the dialog is left, each test sets up its ModalAnswer first; the
// callback then works the open dialog and must end by leaving it. After the call, answered()
// confirms that the callback had its turn, without which the compared values would mean little.
class PromptTest : public QObject {
  Q_OBJECT

 private slots:
  void showsCaptionPromptAndSelectedDefault() {
    Seen seen;
    ModalAnswer answer([&](QWidget* modal) {
      seen = Look(modal);
      QVERIFY(Button(modal, QDialogButtonBox::Ok)->isDefault());
      QCOMPARE(Button(modal, QDialogButtonBox::Ok)->text(), QStringLiteral("OK"));
      QCOMPARE(Button(modal, QDialogButtonBox::Cancel)->text(), QStringLiteral("Cancel"));
      QCOMPARE(modal->windowModality(), Qt::ApplicationModal);
      // Nothing has been typed by now, so OK has to hand back the default as it stands.
      Button(modal, QDialogButtonBox::Ok)->click();
    });
    const QString result = PromptText(QString::fromUtf16(u"Введіть число"), QString::fromUtf16(u"Введіть масу"),
                                      QStringLiteral("12,5"));
    QVERIFY(answer.answered());
    QCOMPARE(seen.title, QString::fromUtf16(u"Введіть число"));
    QCOMPARE(seen.prompt, QString::fromUtf16(u"Введіть масу"));
    QCOMPARE(seen.fieldText, QStringLiteral("12,5"));
    QCOMPARE(seen.selected, QStringLiteral("12,5"));
    QCOMPARE(seen.maxLength, 255);
    QVERIFY(seen.centred);
    QCOMPARE(result, QStringLiteral("12,5"));
  }

  // How the dialog is left decides what it returns: the field's text after
  // OK, the default text however it is left otherwise. Typing replaces the
  // selected default.
  void outcomes_data() {
    QTest::addColumn<QString>("defaultText");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("result");
    QTest::newRow("OK button") << "" << "7,25" << "ok" << "7,25";
    QTest::newRow("Enter") << "" << "-3" << "enter" << "-3";
    QTest::newRow("OK on an empty field") << "" << "" << "ok" << "";
    QTest::newRow("Cancel button") << "" << "7,25" << "cancel" << "";
    QTest::newRow("Escape") << "" << "7,25" << "escape" << "";
    QTest::newRow("close command") << "" << "7,25" << "close" << "";
    // Of 300 typed nines the field takes the first 255 and drops the rest, and OK still succeeds.
    QTest::newRow("longer than allowed") << "" << QString(300, u'9') << "ok" << QString(255, u'9');
    QTest::newRow("OK on the default") << "4,5" << "" << "ok" << "4,5";
    QTest::newRow("OK on a typed text") << "4,5" << "8" << "ok" << "8";
    // The typed 7,25 has already replaced 4,5 in the field, so getting 4,5 back shows that the
    // result comes from the argument, not from the field.
    QTest::newRow("Cancel button, a default") << "4,5" << "7,25" << "cancel" << "4,5";
    QTest::newRow("Escape, a default") << "4,5" << "7,25" << "escape" << "4,5";
    QTest::newRow("close command, a default") << "4,5" << "7,25" << "close" << "4,5";
  }
  void outcomes() {
    QFETCH(QString, defaultText);
    QFETCH(QString, typed);
    QFETCH(QString, how);
    QFETCH(QString, result);
    ModalAnswer answer([&](QWidget* modal) {
      auto* field = modal->findChild<QLineEdit*>(QStringLiteral("Value"));
      // An empty string sends no keys, which leaves the default in place and selected for the "OK
      // on the default" row.
      QTest::keyClicks(field, typed);
      if (how == "ok") Button(modal, QDialogButtonBox::Ok)->click();
      // The key goes to the field, where the focus is, so this also covers its way on from the
      // field to the dialog's default button; Escape below takes the same way.
      if (how == "enter") QTest::keyClick(field, Qt::Key_Return);
      if (how == "cancel") Button(modal, QDialogButtonBox::Cancel)->click();
      if (how == "escape") QTest::keyClick(field, Qt::Key_Escape);
      if (how == "close") modal->close();
    });
    const QString got = PromptText(QStringLiteral("c"), QStringLiteral("p"), defaultText);
    QVERIFY(answer.answered());
    QCOMPARE(got, result);
  }

  // A pasted text keeps to the field's one line, as a browser's field keeps
  // it: a cell copied from a spreadsheet ends in a line break, which goes;
  // a line break inside becomes a blank, so that two lines do not read as
  // one number.
  void pastedLineBreaks_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("result");
    QTest::newRow("a spreadsheet's cell") << "" << "12,5\r\n" << "12,5";
    QTest::newRow("a line") << "" << "5\n" << "5";
    QTest::newRow("several breaks at the end") << "" << "5\n\r\n" << "5";
    // The pair \r\n counts as one break and gives one blank, not two.
    QTest::newRow("two lines") << "" << "12,5\r\n7" << "12,5 7";
    QTest::newRow("a break first") << "" << "\n5" << " 5";
    // The 5 lands in front of the 7. Its break ends the pasted text, though not the field's, and
    // so goes without leaving a blank: 57, not 5 7.
    QTest::newRow("before typed digits") << "7" << "5\n" << "57";
    QTest::newRow("no break") << "" << "4,5" << "4,5";
  }
  void pastedLineBreaks() {
    QFETCH(QString, typed);
    QFETCH(QString, clipboard);
    QFETCH(QString, result);
    QGuiApplication::clipboard()->setText(clipboard);
    ModalAnswer answer([&](QWidget* modal) {
      auto* field = modal->findChild<QLineEdit*>(QStringLiteral("Value"));
      QTest::keyClicks(field, typed);
      // Moves the cursor in front of the typed text, so that the paste goes before it; in an empty
      // field it changes nothing.
      QTest::keyClick(field, Qt::Key_Home);
      QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
      Button(modal, QDialogButtonBox::Ok)->click();
    });
    const QString got = PromptText(QStringLiteral("c"), QStringLiteral("p"), QString());
    QVERIFY(answer.answered());
    QCOMPARE(got, result);
  }

  // QCOMPARE holds a null and an empty QString equal, so this does not tell which of the two comes
  // back.
  void emptyDefaultLeavesAnEmptySelectedField() {
    Seen seen;
    ModalAnswer answer([&](QWidget* modal) {
      seen = Look(modal);
      modal->close();
    });
    QCOMPARE(PromptText(QStringLiteral("c"), QStringLiteral("p"), QString()), QString());
    QVERIFY(answer.answered());
    QCOMPARE(seen.fieldText, QString());
    QCOMPARE(seen.selected, QString());
  }

  // The field is nameless when it first takes the focus and named by the
  // prompt, its label, once the dialog is active: a screen reader that took
  // the field as its focus without a word then hears the name change.
  void fieldIsNamedOnceTheDialogIsActive() {
    // As a filter on the application it sees an event before the receiver does, so the name is
    // read at the very moment of the first focus. Later focus events are ignored, and returning
    // false lets every event through.
    struct FirstFocus : QObject {
      bool seen = false;
      QString name;
      bool eventFilter(QObject* watched, QEvent* event) override {
        if (!seen && event->type() == QEvent::FocusIn && watched->objectName() == QLatin1String("Value")) {
          seen = true;
          name = QAccessible::queryAccessibleInterface(watched)->text(QAccessible::Name);
        }
        return false;
      }
    } first;
    qApp->installEventFilter(&first);
    // Stays at -1 if the callback never gets as far as counting, which cannot be mistaken for a
    // real count.
    qsizetype labels = -1;
    ModalAnswer answer([&](QWidget* modal) {
      QAccessibleInterface* field = QAccessible::queryAccessibleInterface(modal->findChild<QLineEdit*>(QStringLiteral("Value")));
      // Retries while events are processed, because the name arrives only after the first focus; a
      // plain comparison could run too early.
      QTRY_COMPARE(field->text(QAccessible::Name), QString::fromUtf16(u"Введіть масу"));
      labels = field->relations(QAccessible::Label).size();
      Button(modal, QDialogButtonBox::Ok)->click();
    });
    PromptText(QString::fromUtf16(u"Введіть число"), QString::fromUtf16(u"Введіть масу"), QString());
    qApp->removeEventFilter(&first);
    QVERIFY(answer.answered());
    QVERIFY(first.seen);
    QCOMPARE(first.name, QString());
    QCOMPARE(labels, 1);
  }

  // One key is enough to tell: with 123 selected the 5 replaces it, while an unselected default
  // would keep its digits beside the 5.
  void typingReplacesTheSelectedDefault() {
    ModalAnswer answer([](QWidget* modal) {
      QTest::keyClicks(modal->findChild<QLineEdit*>(QStringLiteral("Value")), QStringLiteral("5"));
      Button(modal, QDialogButtonBox::Ok)->click();
    });
    QCOMPARE(PromptText(QStringLiteral("c"), QStringLiteral("p"), QStringLiteral("123")), QStringLiteral("5"));
    QVERIFY(answer.answered());
  }
};

// The application object must exist before any widget is made. The exit code is zero only when no
// test failed.
int main(int argc, char** argv) {
  Application application(argc, argv);
  PromptTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "prompt_test.moc"
