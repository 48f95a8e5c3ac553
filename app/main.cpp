#include <cstdio>

#include "form1.h"
#include "shell.h"
#include "trace.h"

int main(int argc, char** argv) {
  // Qt aborts with a long diagnostic when it finds no display; say it in one line.
  if (DisplayMissing(argc, argv)) {
    std::fputs("gravity: no display to show the window on (DISPLAY is not set)\n", stderr);
    return 1;
  }
  Application application(argc, argv);
  TheTraceView.open = HasOption(argc, argv, "--trace");
  TForm1 Form1;
  Form1.show();
  Application::exec();
  return 0;
}
