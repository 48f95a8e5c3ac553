// The application shell: the application object, its title, and the error
// box that shows every error escaping a handler.
#pragma once

#include <QApplication>
#include <QLocale>
#include <QString>

#include <string_view>

// The title derived from the executable's path: the file name cut before
// its first ".", every character after the first in lower case.
QString TitleFromExecutable(const QString& path);

// The message as the error box shows it: a "." is added when the message is
// not empty and its last character's code is above that of ".".
QString WithFinalPeriod(const QString& message);

// Shows the message in a modal error box captioned with the application's
// title; afterwards the window that was active gets its focus back.
void ShowErrorBox(const QString& message);

// The window an error box belongs to: the active one; else, right after
// another modal has closed and before any window is active again, the one
// of the application's `windows` that was active before it (`before`, the
// last active window that is no dialog), or failing that the main window.
QWidget* ErrorBoxOwner(QWidget* active, const QWindow* before, const QWidgetList& windows);

// True when the platform Qt is to load shows windows on an X11 or Wayland
// display and the environment names none (DISPLAY, WAYLAND_DISPLAY), nor,
// for X11, the command line (-display). The
// platform is the one given by -platform, else by QT_QPA_PLATFORM, else the
// build's default: X11 or Wayland on Linux and the BSDs, neither on
// Windows, macOS or Android.
bool DisplayMissing(int argc, char** argv);

// Where Qt's own translations (qtbase_*.qm) are: Qt's translations folder,
// and on Windows the "translations" folder beside the program, which ships them.
QString QtTranslationsFolder();

// Qt's own texts (context menus, scroll bars ...) in the first of the
// locale's languages that Qt's translation in `folder` has; English when it
// has none. The standard buttons keep the platform's English texts (the
// lesson names them "OK" and "Cancel"), and the layout stays left to right.
// The file is read only when Qt first asks for a text, which is then
// announced to every window (QEvent::LanguageChange). Replaces the
// translation an earlier call installed.
void InstallQtTranslation(const QLocale& locale, const QString& folder = QtTranslationsFolder());

// Whether the command line names the option ("--trace"); the program's own
// options may stand anywhere among Qt's.
bool HasOption(int argc, char** argv, std::string_view name);

// Switches on what the command line asks for: --caption the caption strip,
// --predict predict mode. Other arguments are left to whoever reads them.
void SwitchOn(int argc, char** argv);

class Application : public QApplication {
  Q_OBJECT

 public:
  // Sets the title from argv[0], Qt's texts in the user's language and the
  // decimal separator (following the system's announcements of changed
  // settings), and routes handler errors to ShowErrorBox.
  Application(int& argc, char** argv);

  // A last net only: handlers already report their own errors.
  bool notify(QObject* receiver, QEvent* event) override;
};
