// Build-time tool: writes the application icon, from the drawing code that
// makes the window's icon, as a PNG at one size for the icon theme, or as a
// Windows .ico holding several sizes for the executable's resources.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QList>
#include <QString>

#include "pictures.h"

namespace {
int SizeFrom(const char* text) {
  const int size = std::atoi(text);
  if (size < 16 || size > 1024) {
    std::fprintf(stderr, "render_icon: size %s is not between 16 and 1024\n", text);
    std::exit(2);
  }
  return size;
}

void PutLittleEndian(QByteArray& out, quint32 value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

// An icon directory whose images are PNG streams, as Windows reads them
// since Vista; a width or height of 256 is written as 0.
QByteArray IcoFile(const QList<int>& sizes) {
  QList<QByteArray> pngs;
  for (int size : sizes) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    AppIconImage(size).save(&buffer, "PNG");
    pngs.append(png);
  }
  QByteArray out;
  PutLittleEndian(out, 0, 2);  // reserved
  PutLittleEndian(out, 1, 2);  // an icon, not a cursor
  PutLittleEndian(out, quint32(sizes.size()), 2);
  quint32 offset = 6 + 16 * quint32(sizes.size());
  for (qsizetype i = 0; i < sizes.size(); ++i) {
    const quint32 side = sizes[i] >= 256 ? 0 : quint32(sizes[i]);
    PutLittleEndian(out, side, 1);
    PutLittleEndian(out, side, 1);
    PutLittleEndian(out, 0, 1);   // no palette
    PutLittleEndian(out, 0, 1);   // reserved
    PutLittleEndian(out, 1, 2);   // planes
    PutLittleEndian(out, 32, 2);  // bits per pixel
    PutLittleEndian(out, quint32(pngs[i].size()), 4);
    PutLittleEndian(out, offset, 4);
    offset += quint32(pngs[i].size());
  }
  for (const QByteArray& png : pngs) out.append(png);
  return out;
}
}  // namespace

int main(int argc, char** argv) {
  const bool ico = argc >= 3 && std::strcmp(argv[1], "--ico") == 0;
  if (!(argc == 3 && !ico) && !(ico && argc >= 4)) {
    std::fputs("usage: render_icon SIZE OUTPUT.png\n       render_icon --ico OUTPUT.ico SIZE...\n", stderr);
    return 2;
  }
  if (ico) {
    QList<int> sizes;
    for (int i = 3; i < argc; ++i) {
      sizes.append(SizeFrom(argv[i]));
      if (sizes.back() > 256) {
        std::fprintf(stderr, "render_icon: an .ico image is at most 256 px, not %s\n", argv[i]);
        return 2;
      }
    }
    QFile file(QString::fromLocal8Bit(argv[2]));
    const QByteArray data = IcoFile(sizes);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
      std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
      return 1;
    }
    return 0;
  }
  if (!AppIconImage(SizeFrom(argv[1])).save(QString::fromLocal8Bit(argv[2]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
