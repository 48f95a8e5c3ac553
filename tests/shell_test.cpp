// The shell: the title rule, the display check at start-up, and the error
// box every handler error reaches.
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>

#include <stdexcept>
#include <vector>

#include "guard.h"
#include "shell.h"
#include "support.h"

namespace {
// A style every Qt build has, and not the program's.
constexpr char kAskedStyle[] = "Windows";
}  // namespace

class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  void titleFromExecutable_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("upper case") << "MASS.EXE" << "Mass";
    QTest::newRow("cut at the first dot") << "Demo.Gravity.exe" << "Demo";
    QTest::newRow("directory dropped") << "/usr/local/bin/gravity" << "gravity";
    QTest::newRow("dots in the directory") << "/opt/v1.2/GRAVITY" << "Gravity";
    QTest::newRow("first character kept") << "mASS.exe" << "mass";
    QTest::newRow("leading dot") << ".hidden" << "";
    QTest::newRow("Cyrillic") << QString::fromUtf16(u"СИЛА.exe") << QString::fromUtf16(u"Сила");
#ifdef Q_OS_WIN
    QTest::newRow("Windows path") << "C:\\Program Files\\Gravity\\gravity.exe" << "gravity";
    QTest::newRow("dots in a Windows folder") << "C:\\v1.2\\GRAVITY.EXE" << "Gravity";
#endif
  }
  void titleFromExecutable() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutable(path), title);
  }

  void finalPeriod_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("letter") << "abc" << "abc.";
    QTest::newRow("period") << "abc." << "abc.";
    QTest::newRow("exclamation") << "abc!" << "abc!";
    QTest::newRow("parenthesis") << "abc)" << "abc)";
    QTest::newRow("comma") << "abc," << "abc,";
    QTest::newRow("blank") << "abc " << "abc ";
    QTest::newRow("question") << "abc?" << "abc?.";
    QTest::newRow("colon") << "abc:" << "abc:.";
    QTest::newRow("digit") << "abc1" << "abc1.";
    QTest::newRow("apostrophe") << "'x'" << "'x'";
    QTest::newRow("conversion message") << "'2.5' is not a valid floating point value"
                                        << "'2.5' is not a valid floating point value.";
    QTest::newRow("empty") << "" << "";
  }
  void finalPeriod() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QCOMPARE(WithFinalPeriod(message), shown);
  }

  // A handler's exception reaches a plain-text, critical box captioned with
  // the title; once it is dismissed the focus is back and events flow.
  void errorBox_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("overflow") << "Floating point overflow" << "Floating point overflow.";
    QTest::newRow("markup stays text") << "'<b>x</b><img src=a.png>' is not a valid floating point value"
                                       << "'<b>x</b><img src=a.png>' is not a valid floating point value.";
  }
  void errorBox() {
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QWidget window;
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    auto* layout = new QVBoxLayout(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    second->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), second);

    QString text, caption;
    Qt::TextFormat format = Qt::AutoText;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    int buttons = 0;
    bool appModal = false;
    ModalAnswer answer([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      QVERIFY(box);
      text = box->text();
      caption = box->windowTitle();
      format = box->textFormat();
      icon = box->icon();
      buttons = static_cast<int>(box->buttons().size());
      appModal = box->windowModality() == Qt::ApplicationModal && QApplication::activeModalWidget() == box;
      box->button(QMessageBox::Ok)->click();
    });
    RunGuarded([&] { throw std::runtime_error(message.toStdString()); });

    QVERIFY(answer.answered());
    QCOMPARE(text, shown);
    QCOMPARE(caption, QApplication::applicationName());
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, 1);
    QVERIFY(appModal);
    QTRY_COMPARE(QApplication::focusWidget(), second);
    // The event loop goes on: typing reaches the focused field.
    QTest::keyClicks(second, QStringLiteral("ok"));
    QCOMPARE(second->text(), QStringLiteral("ok"));
  }

  // Right after the input dialog closes no window is active yet: the box
  // then belongs to the window that was active before the dialog, whichever
  // order the windows come in; not knowing that, to the lesson's window,
  // not to a window it owns (the trace table) nor to a hidden one.
  void errorBoxOwner() {
    QWidget lesson, hidden;
    auto* table = new QWidget(&lesson, Qt::Window);
    lesson.show();
    table->show();
    QVERIFY(QTest::qWaitForWindowExposed(table));
    const QWindow* tables = table->windowHandle();
    const QWindow* lessons = lesson.windowHandle();
    const struct {
      QWidget* active;
      const QWindow* before;
      QWidgetList windows;
      QWidget* owner;
    } rows[] = {
        {nullptr, tables, {&lesson, table}, table},
        {nullptr, lessons, {table, &lesson}, &lesson},
        {nullptr, nullptr, {table, &lesson}, &lesson},
        {nullptr, nullptr, {&hidden, &lesson, table}, &lesson},
        {table, lessons, {table, &lesson}, table},  // active, it is the owner
        {nullptr, nullptr, {&hidden}, nullptr},
    };
    for (const auto& row : rows) QCOMPARE(ErrorBoxOwner(row.active, row.before, row.windows), row.owner);
  }

  // Linux: X11 unless told otherwise; a display is needed for X11 and
  // Wayland only.
  void displayMissing_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platformVariable");
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<bool>("missing");
    const QStringList none;
    // With no platform named, the build's own decides: X11 on Linux, which
    // needs a display, and on Windows its own, which needs none.
#ifdef Q_OS_WIN
    const bool defaultNeedsDisplay = false;
#else
    const bool defaultNeedsDisplay = true;
#endif
    QTest::newRow("no display at all") << none << "" << "" << "" << defaultNeedsDisplay;
    QTest::newRow("X11 display") << none << "" << ":0" << "" << false;
    QTest::newRow("Wayland display") << none << "" << "" << "wayland-0" << false;
    QTest::newRow("xcb named, no display") << none << "xcb" << "" << "" << true;
    QTest::newRow("wayland named, its display") << none << "wayland" << "" << "wayland-0" << false;
    QTest::newRow("fallback list, no display") << none << "wayland;xcb" << "" << "" << true;
    QTest::newRow("fallback to offscreen") << none << "wayland;offscreen" << "" << "" << false;
    QTest::newRow("xcb with options") << none << "xcb:nomitshm" << "" << "" << true;
    QTest::newRow("offscreen") << none << "offscreen" << "" << "" << false;
    QTest::newRow("-platform offscreen") << QStringList{"-platform", "offscreen"} << "" << "" << "" << false;
    QTest::newRow("--platform over the variable")
        << QStringList{"--platform", "xcb"} << "offscreen" << "" << "" << true;
    QTest::newRow("-platform without a name") << QStringList{"-platform"} << "offscreen" << "" << "" << false;
    // X11's own option names the display as DISPLAY does; Wayland has none.
    QTest::newRow("-display") << QStringList{"-display", ":1"} << "" << "" << "" << false;
    QTest::newRow("--display, xcb named") << QStringList{"--display", ":1"} << "xcb" << "" << "" << false;
    QTest::newRow("-display, xcb in the list") << QStringList{"-display", ":1"} << "wayland;xcb" << "" << "" << false;
    QTest::newRow("-display, wayland only") << QStringList{"-display", ":1"} << "wayland" << "" << "" << true;
    QTest::newRow("-display without a name") << QStringList{"-display"} << "xcb" << "" << "" << true;
  }
  void displayMissing() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platformVariable);
    QFETCH(QString, display);
    QFETCH(QString, waylandDisplay);
    QFETCH(bool, missing);
    const QByteArray saved[] = {qgetenv("QT_QPA_PLATFORM"), qgetenv("DISPLAY"), qgetenv("WAYLAND_DISPLAY")};
    const auto setOrUnset = [](const char* name, const QString& value) {
      if (value.isEmpty())
        qunsetenv(name);
      else
        qputenv(name, value.toUtf8());
    };
    setOrUnset("QT_QPA_PLATFORM", platformVariable);
    setOrUnset("DISPLAY", display);
    setOrUnset("WAYLAND_DISPLAY", waylandDisplay);

    std::vector<QByteArray> storage{"gravity"};
    for (const QString& a : arguments) storage.push_back(a.toUtf8());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    const bool got = DisplayMissing(static_cast<int>(argv.size()), argv.data());

    setOrUnset("QT_QPA_PLATFORM", QString::fromUtf8(saved[0]));
    setOrUnset("DISPLAY", QString::fromUtf8(saved[1]));
    setOrUnset("WAYLAND_DISPLAY", QString::fromUtf8(saved[2]));
    QCOMPARE(got, missing);
  }

  void applicationTitleIsTheExecutables() {
    QCOMPARE(QApplication::applicationName(), QStringLiteral("shell_test"));
  }

  // The window looks the same on every platform: the shell's own style, not
  // the one the platform asks for (Breeze, Windows; here the Windows style,
  // asked for below, before the application object exists).
  void windowHasTheProgramsStyle() {
    QCOMPARE(qgetenv("QT_STYLE_OVERRIDE"), QByteArray(kAskedStyle));
    const TForm1 form;
    QCOMPARE(form.style()->name().toLower(), QStringLiteral("fusion"));
  }
};

int main(int argc, char** argv) {
  qputenv("QT_STYLE_OVERRIDE", kAskedStyle);
  Application application(argc, argv);
  ShellTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "shell_test.moc"
