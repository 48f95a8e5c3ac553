// The pictures of the lesson's three push buttons and the application icon,
// drawn in code so the program carries no image files.
#pragma once
#include <QImage>
enum class ButtonPicture { Start, Next, Stop };
// 24-bit picture of a whole rounded push button; its bottom-left pixel, RGB 241, 240, 231, is the transparent colour.
QImage ButtonImage(ButtonPicture which);
// The 32 x 32, 16-colour application icon (QImage::Format_Indexed8 with a colour table of at most 16 entries, the classic 16-colour VGA palette).
QImage AppIconImage();
// The same picture drawn at size x size pixels, antialiased in full colour, for icon themes.
QImage AppIconImage(int size);
