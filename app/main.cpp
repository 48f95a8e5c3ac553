#include <QtGlobal>

#include <cstdio>

#include <QByteArray>

#include "form1.h"
#include "shell.h"
#include "trace.h"
#include "worksheet.h"

int main(int argc, char** argv) {
  if (HasOption(argc, argv, "--worksheet")) {
    // No window is shown, so no display is needed: Qt draws offscreen
    // unless the command line or the environment names a platform it can
    // have. A session over ssh may well name one with no display to go to.
#ifndef Q_OS_WIN
    const bool asked = HasOption(argc, argv, "-platform") || HasOption(argc, argv, "--platform");
    if (asked && DisplayMissing(argc, argv)) {
      std::fputs("gravity: -platform names a platform that needs a display, and there is none\n", stderr);
      return 1;
    }
    if (!asked && (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || DisplayMissing(argc, argv)))
      qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    Application application(argc, argv);
    return WorksheetFromCommandLine(Application::arguments());
  }
  // Qt aborts with a long diagnostic when it finds no display; say it in one line.
  if (DisplayMissing(argc, argv)) {
    std::fputs("gravity: no display to show the window on (DISPLAY is not set)\n", stderr);
    return 1;
  }
  // Enlarged 1.5 times, for a projector: what the Linux menu entry's action
  // sets in the environment, which a Windows shortcut cannot. Anywhere on
  // the command line, as the other options.
  if (HasOption(argc, argv, "--projector")) qputenv("QT_SCALE_FACTOR", "1.5");
  Application application(argc, argv);
  TheTraceView.open = HasOption(argc, argv, "--trace");
  SwitchOn(argc, argv);
  TForm1 Form1;
  Form1.show();
  Application::exec();
  return 0;
}
