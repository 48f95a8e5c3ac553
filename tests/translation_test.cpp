// Qt's own texts in the user's language: the context menus of a cell, the
// screen and the input field, while the standard buttons stay English and
// the window left to right. The language is read at start-up, so each one
// is tried in a child process of this test.
#include <QAbstractScrollArea>
#include <QAccessible>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <functional>

#include "form1.h"
#include "prompt.h"
#include "shell.h"
#include "widgets.h"

namespace {
constexpr char kChildMode[] = "TRANSLATION_TEST_CHILD";
constexpr char kScreenReader[] = "screen reader";  // the probe, and the child mode that runs it

// A menu's visible entries as the user reads them: no "&" marks, no shortcut.
QString Entries(const QMenu* menu) {
  QStringList entries;
  for (const QAction* action : menu->actions())
    if (action->isVisible() && !action->isSeparator())
      entries << action->text().section(u'\t', 0, 0).remove(u'&');
  return entries.join(u'|');
}

// Runs `read` on the next popup, or modal, once it shows, and closes it;
// `open` is what opens it (and may run an event loop of its own).
QString ReadWhenShown(const std::function<QWidget*()>& shown, const std::function<QString(QWidget*)>& read,
                      const std::function<void()>& open) {
  QString got = QStringLiteral("(nothing opened)");
  QTimer timer;
  timer.setInterval(5);
  QObject::connect(&timer, &QTimer::timeout, [&] {
    if (QWidget* widget = shown(); widget && widget->isVisible()) {
      timer.stop();
      got = read(widget);
      widget->close();
    }
  });
  timer.start();
  open();
  for (int i = 0; i < 200 && timer.isActive(); ++i) QTest::qWait(5);
  return got;
}

QString ContextMenu(QWidget* widget) {
  return ReadWhenShown(
      [] { return QApplication::activePopupWidget(); },
      [](QWidget* popup) { return Entries(qobject_cast<QMenu*>(popup)); },
      [widget] {
        // A right-click lands on a scroll area's viewport.
        auto* area = qobject_cast<QAbstractScrollArea*>(widget);
        QWidget* target = area ? area->viewport() : widget;
        const QPoint at = target->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, target->mapToGlobal(at));
        QApplication::sendEvent(target, &event);
      });
}

QString Buttons(QWidget* modal) {
  QStringList texts;
  for (const QAbstractButton* button : modal->findChild<QDialogButtonBox*>()->buttons()) texts << button->text();
  return texts.join(u'|');
}

QWidget* ActiveModal() { return QApplication::activeModalWidget(); }

// Whether Qt's translation file is mapped into the process yet.
QString TranslationRead() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  if (!maps.open(QIODevice::ReadOnly)) return QStringLiteral("(no /proc/self/maps)");
  return maps.readAll().contains("/qtbase_") ? QStringLiteral("read") : QStringLiteral("not read");
}

// The accessible names of the tabs' scroll buttons, which Qt gives them as it makes them.
QString ScrollButtons(const TForm1& form) {
  QStringList names;
  const auto* bar = form.findChild<HotTrackTabBar*>();
  for (const char* name : {"ScrollLeftButton", "ScrollRightButton"}) {
    const auto* button = bar ? bar->findChild<QWidget*>(QString::fromLatin1(name)) : nullptr;
    names << (button ? button->accessibleName() : QStringLiteral("(no %1)").arg(QString::fromLatin1(name)));
  }
  return names.join(u'|');
}

// What the child prints: one line a probe, its name, a tab, its finding.
int RunProbes(int argc, char** argv) {
  Application application(argc, argv);
  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  const auto print = [](const char* name, const QString& finding) {
    std::printf("%s\t%s\n", name, finding.toUtf8().constData());
  };
  print("at start", TranslationRead());
  // A screen reader starting is what names the hidden scroll buttons in the
  // user's language on every platform, whatever else it asks for. It reads
  // the file, so it has a child of its own: the probes below would pass
  // whether or not Qt's own texts read it.
  if (qEnvironmentVariable(kChildMode) == QLatin1String(kScreenReader)) {
    QAccessible::setActive(true);
    QTest::qWait(20);
    print("screen reader", ScrollButtons(form));
    return 0;
  }
  print("cell", ContextMenu(form.findChild<MemoryCell*>(QStringLiteral("Edit1"))));
  print("screen", ContextMenu(form.findChild<Memo*>(QStringLiteral("Memo1"))));
  print("input field", ReadWhenShown(
                           ActiveModal,
                           [](QWidget* dialog) { return ContextMenu(dialog->findChild<QLineEdit*>(QStringLiteral("Value"))); },
                           [] { PromptText(QStringLiteral("Введіть число"), QStringLiteral("Введіть масу"), {}); }));
  print("input dialog buttons",
        ReadWhenShown(ActiveModal, Buttons,
                      [] { PromptText(QStringLiteral("Введіть число"), QStringLiteral("Введіть масу"), {}); }));
  print("error box buttons", ReadWhenShown(ActiveModal, Buttons, [] { ShowErrorBox(QStringLiteral("x")); }));
  QTest::qWait(20);  // the announcement that Qt's texts were read reaches every control
  print("scroll buttons", ScrollButtons(form));
  print("layout", QApplication::isRightToLeft() ? QStringLiteral("right to left") : QStringLiteral("left to right"));
  return 0;
}
}  // namespace

class TranslationTest : public QObject {
  Q_OBJECT

 private slots:
  // The user's language (on Linux LANGUAGE, LC_ALL, LC_MESSAGES or LANG; on
  // Windows the display language, which Wine takes from LANG); one Qt has
  // no translation for, or none set, leaves Qt's English.
  void qtTextsFollowTheLanguage_data() {
    QTest::addColumn<QString>("variable");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("probe");
    QTest::addColumn<QString>("finding");
    const QString uk = QStringLiteral("uk_UA.UTF-8");
#ifdef Q_OS_LINUX
    // Read only when Qt first shows a text of its own: a lesson with no context
    // menu or dialog of Qt's never maps the file.
    QTest::newRow("uk: at start") << "LANG" << uk << "at start" << "not read";
#endif
    QTest::newRow("uk: cell") << "LANG" << uk << "cell" << "Копіювати|Виділити все";
    QTest::newRow("uk: screen") << "LANG" << uk << "screen" << "Копіювати|Виділити все";
    QTest::newRow("uk: input field")
        << "LANG" << uk << "input field" << "Повернути|Повторити|Вирізати|Копіювати|Вставити|Видалити|Виділити все";
    QTest::newRow("uk: input dialog buttons") << "LANG" << uk << "input dialog buttons" << "OK|Cancel";
    QTest::newRow("uk: error box buttons") << "LANG" << uk << "error box buttons" << "OK";
    QTest::newRow("uk: scroll buttons") << "LANG" << uk << "scroll buttons" << "Прокрутити вліво|Прокрутити вправо";
    QTest::newRow("uk: screen reader") << "LANG" << uk << "screen reader" << "Прокрутити вліво|Прокрутити вправо";
#ifndef Q_OS_WIN
    QTest::newRow("uk by LC_MESSAGES") << "LC_MESSAGES" << uk << "cell" << "Копіювати|Виділити все";
#endif
    QTest::newRow("C: cell") << "LANG" << "C" << "cell" << "Copy|Select All";
    QTest::newRow("C: screen") << "LANG" << "C" << "screen" << "Copy|Select All";
    QTest::newRow("C: input field") << "LANG" << "C" << "input field" << "Undo|Redo|Cut|Copy|Paste|Delete|Select All";
    QTest::newRow("C: input dialog buttons") << "LANG" << "C" << "input dialog buttons" << "OK|Cancel";
    QTest::newRow("C: scroll buttons") << "LANG" << "C" << "scroll buttons" << "Scroll Left|Scroll Right";
    QTest::newRow("nothing set: cell") << "" << "" << "cell" << "Copy|Select All";
    QTest::newRow("no translation: cell") << "LANG" << "eo.UTF-8" << "cell" << "Copy|Select All";
    QTest::newRow("ar: cell") << "LANG" << "ar_EG.UTF-8" << "cell" << "انسخ|حدّد الكلّ";
    QTest::newRow("ar: layout") << "LANG" << "ar_EG.UTF-8" << "layout" << "left to right";
    QTest::newRow("ar: input dialog buttons") << "LANG" << "ar_EG.UTF-8" << "input dialog buttons" << "OK|Cancel";
    QTest::newRow("ar: error box buttons") << "LANG" << "ar_EG.UTF-8" << "error box buttons" << "OK";
  }
  void qtTextsFollowTheLanguage() {
    QFETCH(QString, variable);
    QFETCH(QString, value);
    QFETCH(QString, probe);
    QFETCH(QString, finding);
    const QMap<QString, QString>& findings = Findings(variable, value, probe == QLatin1String(kScreenReader));
    if (childUnstarted_ && qEnvironmentVariableIsSet("GRAVITY_TEST_EMULATED"))
      QSKIP("Under qemu-user the test cannot start a child process; the languages are checked natively");
    QVERIFY2(findings.contains(probe), qPrintable(QStringLiteral("the child printed no '%1'").arg(probe)));
    QCOMPARE(findings.value(probe), finding);
  }

 private:
  // The child's findings under the one variable set, each language once (and
  // once more with a screen reader).
  const QMap<QString, QString>& Findings(const QString& variable, const QString& value, bool screenReader) {
    const QString mode = QString::fromLatin1(screenReader ? kScreenReader : "1");
    const QString key = variable + u'=' + value + u' ' + mode;
    if (auto found = findings_.constFind(key); found != findings_.cend()) return *found;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) env.remove(QString::fromLatin1(name));
    if (!variable.isEmpty()) env.insert(variable, value);
    env.insert(QString::fromLatin1(kChildMode), mode);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    childUnstarted_ = !child.waitForStarted(30000);
    QMap<QString, QString>& findings = findings_[key];
    if (!child.waitForFinished(60000) || child.exitCode() != 0) {
      qWarning("the child under %s failed: %s", qPrintable(key), child.readAllStandardError().constData());
      return findings;
    }
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
      findings.insert(line.section(u'\t', 0, 0), line.section(u'\t', 1).trimmed());
    return findings;
  }

  QMap<QString, QMap<QString, QString>> findings_;
  bool childUnstarted_ = false;  // the last child could not be started at all
};

int main(int argc, char** argv) {
  if (std::getenv(kChildMode)) return RunProbes(argc, argv);
  Application application(argc, argv);
  TranslationTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "translation_test.moc"
