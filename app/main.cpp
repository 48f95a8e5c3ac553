#include <cstdio>
#include <cstdlib>

#include "form1.h"
#include "shell.h"

namespace {
// Qt aborts with a long diagnostic when it finds no display; say it in one line.
bool DisplayAvailable() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform && *platform) return true;
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x11 && *x11) || (wayland && *wayland);
}
}  // namespace

int main(int argc, char** argv) {
  if (!DisplayAvailable()) {
    std::fputs("gravity: no display to show the window on (DISPLAY is not set)\n", stderr);
    return 1;
  }
  Application application(argc, argv);
  TForm1 Form1;
  Form1.show();
  Application::exec();
  return 0;
}
