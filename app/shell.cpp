#include "shell.h"

#include <QAccessible>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPointer>
#include <QStyleFactory>
#include <QTranslator>
#include <QWindow>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "form1.h"
#include "guard.h"
#include "pictures.h"
#include "regional.h"
#include "numbers.h"
#include "switches.h"

QString TitleFromExecutable(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  const QString stem = name.left(name.indexOf(u'.'));
  return stem.left(1) + stem.mid(1).toLower();
}

QString WithFinalPeriod(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

bool DisplayMissing(int argc, char** argv) {
  std::string_view platform;
  if (const char* env = std::getenv("QT_QPA_PLATFORM")) platform = env;
  // Qt takes the options with one dash or two; the command line wins.
  bool displayNamed = false;  // X11's -display, in place of DISPLAY
  for (int i = 1; i + 1 < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "-platform" || arg == "--platform") platform = argv[i + 1];
    if (arg == "-display" || arg == "--display") displayNamed = true;
  }
  if (platform.empty()) {
#if defined(Q_OS_WIN) || defined(Q_OS_DARWIN) || defined(Q_OS_ANDROID) || defined(Q_OS_WASM)
    return false;
#else
    platform = "xcb";
#endif
  }
  // A list such as "wayland;xcb" falls back in turn; options follow a ':'.
  while (!platform.empty()) {
    const std::size_t end = platform.find(';');
    const std::string_view name = platform.substr(0, end);
    if (!name.starts_with("xcb") && !name.starts_with("wayland")) return false;
    if (name.starts_with("xcb") && displayNamed) return false;
    platform = end == std::string_view::npos ? std::string_view() : platform.substr(end + 1);
  }
  const auto set = [](const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
  };
  return !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

namespace {
// Qt's translation, less what the lesson keeps as it is. The file is read on
// the first text Qt asks for (a context menu, a dialog of Qt's own) or as a
// screen reader starts: a lesson that needs none never maps the file.
class QtWords final : public QTranslator, QAccessible::ActivationObserver {
 public:
  QtWords(const QLocale& locale, const QString& folder, QObject* parent)
      : QTranslator(parent), locale_(locale), folder_(folder) {
    QAccessible::installActivationObserver(this);
  }
  ~QtWords() override { QAccessible::removeActivationObserver(this); }

  // Not known before the file is read; false keeps the application asking.
  bool isEmpty() const override { return false; }

  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override {
    const std::string_view from = context ? context : "";
    // The standard buttons' texts, which the platform themes supply.
    if (from == "QPlatformTheme" || from == "QGnomeTheme") return {};
    // A right-to-left language would mirror the whole window.
    if (from == "QGuiApplication" && sourceText && std::string_view(sourceText) == "QT_LAYOUT_DIRECTION") return {};
    // A tab bar names its hidden scroll buttons as the window is built; they
    // are named again once the file is read for anything else.
    if (from == "QTabBar" && !read_.load(std::memory_order_acquire)) return {};
    ReadOnce();
    return file_.translate(context, sourceText, disambiguation, n);
  }

  // A screen reader reads what Qt names in its own words, the hidden scroll
  // buttons too, and not every platform's asks Qt for a text as it starts.
  void accessibilityActiveChanged(bool active) override {
    if (active) ReadOnce();
  }

 private:
  void ReadOnce() const { std::call_once(once_, [this] { Read(); }); }

  void Read() const {
    // Whatever took a text in English before now asks again.
    if (file_.load(locale_, QStringLiteral("qtbase"), QStringLiteral("_"), folder_) && QCoreApplication::instance())
      QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::LanguageChange));
    read_.store(true, std::memory_order_release);
  }

  const QLocale locale_;
  const QString folder_;
  // Never installed itself, so that reading it, from whichever thread asks
  // first, takes no lock of the application's and sends no event.
  mutable QTranslator file_;
  mutable std::once_flag once_;
  mutable std::atomic<bool> read_{false};
};
}  // namespace

QString QtTranslationsFolder() {
#ifdef Q_OS_WIN
  // The program's folder is all there is of Qt on the machine.
  return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("translations"));
#else
  return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
#endif
}

void InstallQtTranslation(const QLocale& locale, const QString& folder) {
  static QPointer<QtWords> installed;
  delete installed;  // removes itself from the application
  installed = new QtWords(locale, folder, QCoreApplication::instance());
  QCoreApplication::installTranslator(installed);
}

bool HasOption(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i)
    if (argv[i] == name) return true;
  return false;
}

QWidget* ErrorBoxOwner(QWidget* active, const QWindow* before, const QWidgetList& windows) {
  if (active) return active;
  QWidget* main = nullptr;
  for (QWidget* window : windows) {
    if (!window->isVisible() || window->windowType() != Qt::Window) continue;
    if (before && window->windowHandle() == before) return window;
    // Not a window it owns, such as the trace table, which may come first.
    if (!main && !window->parentWidget()) main = window;
  }
  return main;
}

void ShowErrorBox(const QString& message) {
  // Right after another modal closes no window may be active yet; the box
  // then belongs to the window that was active before that modal opened.
  const QPointer<QWidget> active =
      ErrorBoxOwner(QApplication::activeWindow(), LastActiveWindow(), QApplication::topLevelWidgets());
  const QPointer<QWidget> focus = active ? active->focusWidget() : nullptr;

  QMessageBox box(QMessageBox::Critical, QApplication::applicationName(), WithFinalPeriod(message),
                  QMessageBox::Ok, active);
  box.setObjectName(QStringLiteral("ErrorBox"));
  // The message may carry the learner's typed text, which must never be read as markup.
  box.setTextFormat(Qt::PlainText);
  box.setWindowModality(Qt::ApplicationModal);
  box.exec();

  if (active) active->activateWindow();
  if (focus) focus->setFocus(Qt::OtherFocusReason);
}

void SwitchOn(int argc, char** argv) {
  if (HasOption(argc, argv, "--caption")) TheSwitches.caption = true;
  if (HasOption(argc, argv, "--predict")) TheSwitches.predict = true;
}

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(TitleFromExecutable(argc > 0 ? QString::fromLocal8Bit(argv[0]) : QString()));
  // Lets a Wayland compositor match the window to its menu entry and icon.
  setDesktopFileName(QStringLiteral(GRAVITY_APP_ID));
  setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  InstallQtTranslation(QLocale::system());
  SetDecimalMark(SystemDecimalMark());
  FollowRegionalChanges();
  RegisterFontSubstitutes();
  SetErrorReporter(ShowErrorBox);
}

bool Application::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  RunGuarded([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}
