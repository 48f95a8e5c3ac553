// The pictures of the lesson's three push buttons and the application icon,
// drawn in code so the program carries no image files.
#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>
enum class ButtonPicture { Start, Next, Stop };
// The files the build draws a picture into: "start.png" ..., and "start.rgb"
// ..., the raw pixels the window carries as a resource under ":/pictures/".
enum class PictureFile { Png, Raw };
QString PictureFileName(ButtonPicture which, PictureFile kind);
// The raw form: width and height as 16-bit little-endian numbers, then the
// rows of an RGB888 image as QImage holds them (each padded to 4 bytes).
QByteArray RawPicture(const QImage& image);
// The picture read back from its raw form; a null image if the bytes are not one.
// It points into `raw`, which must outlive it, as a resource does.
QImage FromRawPicture(const QByteArray& raw);
// Fonts the window and the pictures ask for by name, and the free ones that
// stand in for them where they are missing (Liberation's metric twins, PT
// Serif). The shell registers them, and so does the tool that draws the
// pictures at build time, so that a cross-build's pictures show the same font.
void RegisterFontSubstitutes();
// The family a font asking for `family` is drawn in: the family itself where
// it is installed, else its substitute where that is (else `family`, left to
// Qt's own fallback). Asked for a missing family, Qt sorts every installed
// font for a fallback before it tries the substitute.
QString InstalledFamily(const QString& family);

// 24-bit picture of a whole rounded push button; its bottom-left pixel, RGB 241, 240, 231, is the transparent colour.
QImage ButtonImage(ButtonPicture which);
// The 32 x 32, 16-colour application icon (QImage::Format_Indexed8 with a colour table of at most 16 entries, the classic 16-colour VGA palette).
QImage AppIconImage();
// The same picture drawn at size x size pixels, antialiased in full colour, for icon themes.
QImage AppIconImage(int size);
