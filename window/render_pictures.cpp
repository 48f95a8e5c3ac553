// Build-time tool: draws the three button pictures with the window's own
// drawing code, each as a PNG (for the web page) and as the raw pixels the
// window carries as a resource (reading a PNG would load Qt's image plugins
// at start-up). Text needs the font database, so it runs a GUI application,
// on the offscreen platform unless told otherwise.
//
// Usage: render_pictures FOLDER   writes FOLDER/start.png, start.rgb, next.png ...
#include <cstdio>

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include "pictures.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: render_pictures FOLDER\n", stderr);
    return 2;
  }
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  int appArgc = 1;
  QGuiApplication application(appArgc, argv);
  RegisterFontSubstitutes();
  const QDir folder(QString::fromLocal8Bit(argv[1]));
  for (const ButtonPicture picture : {ButtonPicture::Start, ButtonPicture::Next, ButtonPicture::Stop}) {
    const QImage image = ButtonImage(picture);
    const QString png = folder.filePath(PictureFileName(picture, PictureFile::Png));
    QFile raw(folder.filePath(PictureFileName(picture, PictureFile::Raw)));
    const QByteArray pixels = RawPicture(image);
    if (!image.save(png, "PNG") || !raw.open(QIODevice::WriteOnly) || raw.write(pixels) != pixels.size()) {
      std::fprintf(stderr, "render_pictures: cannot write the %s picture into %s\n",
                   qPrintable(PictureFileName(picture, PictureFile::Png)), argv[1]);
      return 1;
    }
  }
  return 0;
}
