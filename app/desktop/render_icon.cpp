// Build-time tool: writes the application icon at one size as a PNG for the
// icon theme, from the drawing code that makes the window's icon.
#include <cstdio>
#include <cstdlib>

#include <QImage>
#include <QString>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: render_icon SIZE OUTPUT.png\n", stderr);
    return 2;
  }
  const int size = std::atoi(argv[1]);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "render_icon: size %s is not between 16 and 1024\n", argv[1]);
    return 2;
  }
  if (!AppIconImage(size).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
