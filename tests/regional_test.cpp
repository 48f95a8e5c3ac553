// The decimal separator: the rule for a locale's decimal point, and which
// environment variables the program reads it from at start-up.
#include <QLocale>
#include <QProcess>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "numbers.h"
#include "regional.h"
#include "shell.h"

#ifdef Q_OS_WIN
#include <QAbstractNativeEventFilter>

#include <windows.h>

#include <string>
#endif

namespace {
// Run as a child with this variable set, the test binary only starts the
// application and prints the separator it then holds.
constexpr char kChildMode[] = "REGIONAL_TEST_PRINT_MARK";
#ifdef Q_OS_WIN
// A mark that no setting gives, to see whether anything replaced it.
constexpr char16_t kUntouched = u'#';
#endif
}  // namespace

class RegionalTest : public QObject {
  Q_OBJECT

 private slots:
  void decimalMarkFrom_data() {
    QTest::addColumn<QString>("decimalPoint");
    QTest::addColumn<int>("mark");
    QTest::newRow("comma") << "," << int(u',');
    QTest::newRow("point") << "." << int(u'.');
    QTest::newRow("Arabic separator") << QString(QChar(0x066B)) << 0x066B;
    QTest::newRow("empty") << "" << int(u'.');
    QTest::newRow("two characters") << ",," << int(u'.');
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"\U0001D7CE") << int(u'.');
  }
  void decimalMarkFrom() {
    QFETCH(QString, decimalPoint);
    QFETCH(int, mark);
    QCOMPARE(int(DecimalMarkFrom(decimalPoint)), mark);
  }

  void localesGiveTheirSeparators_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("mark");
    QTest::newRow("uk_UA") << "uk_UA" << int(u',');
    QTest::newRow("en_US") << "en_US" << int(u'.');
    QTest::newRow("ar_EG") << "ar_EG" << 0x066B;
  }
  void localesGiveTheirSeparators() {
    QFETCH(QString, locale);
    QFETCH(int, mark);
    QCOMPARE(int(DecimalMarkFrom(QLocale(locale).decimalPoint())), mark);
  }

  // LC_ALL overrides LC_NUMERIC, which overrides LANG.
  void startUpReadsTheEnvironment_data() {
    QTest::addColumn<QString>("lcAll");
    QTest::addColumn<QString>("lcNumeric");
    QTest::addColumn<QString>("lang");
    QTest::addColumn<int>("mark");
    QTest::newRow("LANG only") << "" << "" << "uk_UA.UTF-8" << int(u',');
    QTest::newRow("LC_NUMERIC over LANG") << "" << "uk_UA.UTF-8" << "en_US.UTF-8" << int(u',');
    QTest::newRow("LC_ALL over both") << "en_US.UTF-8" << "uk_UA.UTF-8" << "uk_UA.UTF-8" << int(u'.');
    QTest::newRow("Arabic") << "ar_EG.UTF-8" << "" << "" << 0x066B;
    QTest::newRow("nothing set") << "" << "" << "" << int(u'.');
  }
  void startUpReadsTheEnvironment() {
#ifdef Q_OS_WIN
    QSKIP("On Windows the separator comes from the Region settings, not the environment");
#endif
    QFETCH(QString, lcAll);
    QFETCH(QString, lcNumeric);
    QFETCH(QString, lang);
    QFETCH(int, mark);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE", "LC_MESSAGES"}) env.remove(name);
    const auto set = [&env](const char* name, const QString& value) {
      if (!value.isEmpty()) env.insert(QString::fromLatin1(name), value);
    };
    set("LC_ALL", lcAll);
    set("LC_NUMERIC", lcNumeric);
    set("LANG", lang);
    env.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForStarted(30000) && qEnvironmentVariableIsSet("GRAVITY_TEST_EMULATED"))
      QSKIP("Under qemu-user the test cannot start a child process; the start-up is checked natively");
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    bool ok = false;
    const int got = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toInt(&ok, 16);
    QVERIFY(ok);
    QCOMPARE(got, mark);
  }

#ifdef Q_OS_WIN
  // The user's Region settings give the separator, read again only when the
  // system announces a change: a new setting alone changes nothing.
  void followsAnnouncedChanges_data() {
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("announcement");
    QTest::addColumn<int>("mark");
    QTest::newRow("point, WM_SETTINGCHANGE") << "." << "WM_SETTINGCHANGE" << int(u'.');
    QTest::newRow("comma, WM_SETTINGCHANGE") << "," << "WM_SETTINGCHANGE" << int(u',');
    QTest::newRow("point, TaskbarCreated") << "." << "TaskbarCreated" << int(u'.');
    QTest::newRow("comma, TaskbarCreated") << "," << "TaskbarCreated" << int(u',');
    QTest::newRow("two characters") << ",," << "WM_SETTINGCHANGE" << int(u'.');
    QTest::newRow("another message") << "." << "WM_USER" << int(kUntouched);
  }
  void followsAnnouncedChanges() {
    QFETCH(QString, setting);
    QFETCH(QString, announcement);
    QFETCH(int, mark);
    wchar_t saved[8] = {};
    QVERIFY(GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, saved, 8) > 0);
    const struct Restore {
      const wchar_t* value;
      ~Restore() {
        SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, value);
        SetDecimalMark(SystemDecimalMark());
      }
    } restore{saved};
    SetDecimalMark(kUntouched);
    QVERIFY(SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, reinterpret_cast<LPCWSTR>(setting.utf16())));
    QCoreApplication::processEvents();
    QCOMPARE(int(DecimalMark()), int(kUntouched));
    QVERIFY(Announce(announcement));
    QCOMPARE(int(DecimalMark()), mark);
  }

  // The announcements go on to Qt's own handlers, which refresh the theme,
  // the fonts and the screens. A filter installed before the window's, so
  // run after it, stands in for them; by then the separator is the new one.
  void announcementsGoOnToQt_data() {
    QTest::addColumn<QString>("announcement");
    QTest::newRow("WM_SETTINGCHANGE") << "WM_SETTINGCHANGE";
    QTest::newRow("TaskbarCreated") << "TaskbarCreated";
  }
  void announcementsGoOnToQt() {
    QFETCH(QString, announcement);
    struct Later final : QAbstractNativeEventFilter {
      UINT message = 0;
      char16_t markSeen = 0;
      bool nativeEventFilter(const QByteArray&, void* native, qintptr*) override {
        if (static_cast<const MSG*>(native)->message == message) markSeen = DecimalMark();
        return false;
      }
    } later;
    later.message = MessageOf(announcement);
    QCoreApplication::instance()->installNativeEventFilter(&later);
    FollowRegionalChanges();
    SetDecimalMark(kUntouched);
    const bool announced = Announce(announcement);
    QCoreApplication::instance()->removeNativeEventFilter(&later);
    SetDecimalMark(SystemDecimalMark());
    QVERIFY(announced);
    QCOMPARE(int(later.markSeen), int(SystemDecimalMark()));
  }

  // A reading that fails keeps the separator in use, whatever the call left
  // in the buffer.
  void failedReadingKeepsTheSeparator_data() {
    QTest::addColumn<int>("call");
    QTest::addColumn<int>("mark");
    QTest::newRow("fails, buffer untouched") << 0 << int(kUntouched);
    QTest::newRow("fails, buffer written") << 1 << int(kUntouched);
    QTest::newRow("reads a comma") << 2 << int(u',');
  }
  void failedReadingKeepsTheSeparator() {
    QFETCH(int, call);
    QFETCH(int, mark);
    static constexpr SeparatorCall kCalls[] = {
        [](wchar_t*, int) { return 0; },
        [](wchar_t* data, int) {
          data[0] = L',';
          data[1] = L'\0';
          SetLastError(ERROR_INSUFFICIENT_BUFFER);
          return 0;
        },
        [](wchar_t* data, int) {
          data[0] = L',';
          data[1] = L'\0';
          return 2;
        },
    };
    SetDecimalMark(kUntouched);
    SetSeparatorCall(kCalls[call]);
    const char16_t read = SystemDecimalMark();
    SetSeparatorCall(nullptr);
    SetDecimalMark(SystemDecimalMark());
    QCOMPARE(int(read), mark);
  }

 private:
  static UINT MessageOf(const QString& announcement) {
    if (announcement == "TaskbarCreated") return RegisterWindowMessageW(L"TaskbarCreated");
    return announcement == "WM_USER" ? WM_USER + 1 : WM_SETTINGCHANGE;
  }

  // Makes the announcement as the system does, and lets it be handled.
  static bool Announce(const QString& announcement) {
    const UINT message = MessageOf(announcement);
    if (announcement == "TaskbarCreated") {
      // Explorer broadcasts it; posted to the thread, it reaches the same filter.
      if (!PostThreadMessageW(GetCurrentThreadId(), message, 0, 0)) return false;
    } else {
      // WM_SETTINGCHANGE carries a pointer, so it is only ever sent, never
      // posted; sent to Qt's own message window, it passes the same filter
      // that a top-level window's does.
      const HWND window = QtMessageWindow();
      if (!window) return false;
      SendMessageW(window, message, 0, reinterpret_cast<LPARAM>(L"intl"));
    }
    QCoreApplication::processEvents();
    return true;
  }

  // The message-only window through which Qt's event dispatcher sees this
  // thread's messages (other threads of Qt's have windows of their own).
  static HWND QtMessageWindow() {
    const std::wstring prefix = L"QEventDispatcherWin32_Internal_Widget";
    for (HWND window = nullptr; (window = FindWindowExW(HWND_MESSAGE, window, nullptr, nullptr));) {
      wchar_t name[256] = {};
      if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId() && GetClassNameW(window, name, 256) > 0 &&
          std::wstring(name).starts_with(prefix))
        return window;
    }
    return nullptr;
  }
#endif
};

int main(int argc, char** argv) {
  if (std::getenv(kChildMode)) {
    Application application(argc, argv);
    std::printf("%x\n", static_cast<unsigned>(DecimalMark()));
    return 0;
  }
  Application application(argc, argv);
  RegionalTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "regional_test.moc"
