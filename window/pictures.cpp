#include "pictures.h"

#include <cmath>

#include <QColor>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QList>
#include <QPainter>
#include <QPen>
#include <QPoint>
#include <QPointF>
#include <QPolygon>
#include <QPolygonF>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

namespace {

constexpr QRgb kKey = qRgb(241, 240, 231);

constexpr int kButtonHeight = 38;
constexpr qreal kCornerRadius = 6.5;
// The icon disc sits at the left, centred on the picture's middle row.
constexpr qreal kDiscX = 17.0;
constexpr qreal kDiscY = kButtonHeight / 2.0;
constexpr qreal kDiscRadius = 11.5;
constexpr qreal kFrameWidth = 1.5;

// Edge pixels covered less than this are left to the background. Keeping
// them would put faint, almost key-coloured dots around the button that
// show as a light halo once the key colour is made transparent.
constexpr int kMinEdgeCoverage = 110;

const QColor kFrame(18, 42, 112);
const QColor kText(12, 22, 62);

QRectF ButtonRect(int width) { return QRectF(1.0, 1.0, width - 2.0, kButtonHeight - 2.0); }

// How much of each pixel the rounded button covers, as alpha.
QImage Silhouette(int width) {
  QImage cover(width, kButtonHeight, QImage::Format_ARGB32_Premultiplied);
  cover.fill(Qt::transparent);
  QPainter p(&cover);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::black);
  p.drawRoundedRect(ButtonRect(width), kCornerRadius, kCornerRadius);
  return cover;
}

void DrawFace(QPainter &p, int width) {
  // The frame is whatever the face leaves uncovered: the canvas starts in
  // the frame colour, so the silhouette's edge pixels are frame-coloured.
  const QRectF face = ButtonRect(width).adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
  QLinearGradient shade(face.topLeft(), face.bottomLeft());
  shade.setColorAt(0.0, QColor(255, 255, 255));
  shade.setColorAt(0.45, QColor(236, 241, 250));
  shade.setColorAt(1.0, QColor(203, 214, 236));
  p.setPen(Qt::NoPen);
  p.setBrush(shade);
  p.drawRoundedRect(face, kCornerRadius - kFrameWidth, kCornerRadius - kFrameWidth);
}

void DrawDisc(QPainter &p) {
  const QRectF disc(kDiscX - kDiscRadius, kDiscY - kDiscRadius, 2 * kDiscRadius, 2 * kDiscRadius);
  QLinearGradient shade(disc.topLeft(), disc.bottomLeft());
  shade.setColorAt(0.0, QColor(52, 84, 160));
  shade.setColorAt(1.0, QColor(10, 24, 78));
  p.setPen(QPen(QColor(8, 18, 58), 1.0));
  p.setBrush(shade);
  p.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
}

void DrawSymbol(QPainter &p, ButtonPicture which) {
  const QPointF c(kDiscX, kDiscY);
  switch (which) {
    case ButtonPicture::Start: {
      // Centroid on the disc centre, so the triangle looks centred.
      const QPolygonF play{c + QPointF(-3.5, -6.5), c + QPointF(-3.5, 6.5), c + QPointF(7.0, 0.0)};
      p.setPen(Qt::NoPen);
      p.setBrush(Qt::white);
      p.drawPolygon(play);
      break;
    }
    case ButtonPicture::Next: {
      const QPolygonF chevron{c + QPointF(-3.0, -6.0), c + QPointF(3.5, 0.0), c + QPointF(-3.0, 6.0)};
      p.setPen(QPen(Qt::white, 3.2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
      p.setBrush(Qt::NoBrush);
      p.drawPolyline(chevron);
      break;
    }
    case ButtonPicture::Stop:
      // Whole pixels: a crisp square reads better than a blurred one.
      p.setRenderHint(QPainter::Antialiasing, false);
      p.fillRect(QRectF(c.x() - 5.0, c.y() - 5.0, 10.0, 10.0), Qt::white);
      p.setRenderHint(QPainter::Antialiasing);
      break;
  }
}

void DrawWord(QPainter &p, int width, const QString &word) {
  QFont font(QStringLiteral("Arial"));
  font.setPixelSize(13);
  font.setBold(true);
  p.setFont(font);
  p.setPen(kText);
  const QFontMetricsF metrics(font);
  // Equal room on both sides, between the disc and the frame.
  const qreal left = kDiscX + kDiscRadius, right = ButtonRect(width).right() - kFrameWidth;
  const QRectF ink = metrics.tightBoundingRect(word);
  const qreal x = (left + right - ink.width()) / 2.0 - ink.left();
  // Centre the capitals, not the line box: the words have no accents and
  // only "Stop" has a descender.
  const qreal baseline = kDiscY + metrics.capHeight() / 2.0;
  p.drawText(QPointF(std::round(x), std::round(baseline)), word);
}

QString Word(ButtonPicture which) {
  switch (which) {
    case ButtonPicture::Start: return QStringLiteral("Start");
    case ButtonPicture::Next: return QStringLiteral("Next");
    case ButtonPicture::Stop: return QStringLiteral("Stop");
  }
  return {};
}

int Width(ButtonPicture which) { return which == ButtonPicture::Start ? 79 : 73; }

int Mix(int over, int under, int alpha) { return (over * alpha + under * (255 - alpha) + 127) / 255; }

}  // namespace

void RegisterFontSubstitutes() {
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
  QFont::insertSubstitution(QStringLiteral("Georgia"), QStringLiteral("PT Serif"));
}

QString InstalledFamily(const QString& family) {
  static const QStringList installed = QFontDatabase::families();
  const auto spelt = [](const QString& name) {
    for (const QString& one : installed)
      if (one.compare(name, Qt::CaseInsensitive) == 0) return one;
    return QString();
  };
  if (!spelt(family).isEmpty()) return family;
  const QString substitute = spelt(QFont::substitute(family));
  return substitute.isEmpty() ? family : substitute;
}

QString PictureFileName(ButtonPicture which, PictureFile kind) {
  return Word(which).toLower() + (kind == PictureFile::Png ? QStringLiteral(".png") : QStringLiteral(".rgb"));
}

namespace {
constexpr qsizetype kRawHeader = 4;
}  // namespace

QByteArray RawPicture(const QImage& image) {
  const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
  QByteArray out;
  for (const int side : {rgb.width(), rgb.height()}) {
    out.append(char(side & 0xFF));
    out.append(char((side >> 8) & 0xFF));
  }
  out.append(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes());
  return out;
}

QImage FromRawPicture(const QByteArray& raw) {
  if (raw.size() < kRawHeader) return {};
  const auto* bytes = reinterpret_cast<const uchar*>(raw.constData());
  const int width = bytes[0] | bytes[1] << 8, height = bytes[2] | bytes[3] << 8;
  const qsizetype bytesPerLine = (qsizetype(width) * 3 + 3) / 4 * 4;
  if (width == 0 || height == 0 || raw.size() != kRawHeader + bytesPerLine * height) return {};
  return QImage(bytes + kRawHeader, width, height, bytesPerLine, QImage::Format_RGB888);
}

QImage ButtonImage(ButtonPicture which) {
  const int width = Width(which);
  QImage face(width, kButtonHeight, QImage::Format_RGB32);
  face.fill(kFrame);
  {
    QPainter p(&face);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    DrawFace(p, width);
    DrawDisc(p);
    DrawSymbol(p, which);
    DrawWord(p, width, Word(which));
  }
  const QImage cover = Silhouette(width);

  QImage out(width, kButtonHeight, QImage::Format_RGB888);
  // Row by row: a call per pixel costs more than the mixing itself.
  for (int y = 0; y < kButtonHeight; ++y) {
    const auto* coverRow = reinterpret_cast<const QRgb*>(cover.constScanLine(y));
    const auto* faceRow = reinterpret_cast<const QRgb*>(face.constScanLine(y));
    uchar* outPixel = out.scanLine(y);
    for (int x = 0; x < width; ++x, outPixel += 3) {
      QRgb mixed = kKey;
      const int alpha = qAlpha(coverRow[x]);
      if (alpha >= kMinEdgeCoverage) {
        const QRgb c = faceRow[x];
        mixed = qRgb(Mix(qRed(c), qRed(kKey), alpha), Mix(qGreen(c), qGreen(kKey), alpha),
                     Mix(qBlue(c), qBlue(kKey), alpha));
        // The key colour inside the button would punch a hole in it.
        if (mixed == kKey) mixed = qRgb(qRed(kKey), qGreen(kKey), qBlue(kKey) - 1);
      }
      outPixel[0] = static_cast<uchar>(qRed(mixed));
      outPixel[1] = static_cast<uchar>(qGreen(mixed));
      outPixel[2] = static_cast<uchar>(qBlue(mixed));
    }
  }
  return out;
}

namespace {

// Black, the eight dark colours, then their bright counterparts, in the
// order of the VGA's text-mode attributes.
QList<QRgb> VgaPalette() {
  return {qRgb(0, 0, 0),       qRgb(128, 0, 0),     qRgb(0, 128, 0),   qRgb(128, 128, 0),
          qRgb(0, 0, 128),     qRgb(128, 0, 128),   qRgb(0, 128, 128), qRgb(192, 192, 192),
          qRgb(128, 128, 128), qRgb(255, 0, 0),     qRgb(0, 255, 0),   qRgb(255, 255, 0),
          qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
}

// An apple falling towards the Earth: sky, the planet's curve at the bottom,
// a downward arrow between them, on a 32 x 32 grid in palette colours.
void DrawAppIcon(QPainter &p, const QList<QRgb> &vga) {
  const auto colour = [&vga](int index) { return QColor::fromRgb(vga[index]); };
  constexpr int kMaroon = 1, kGreen = 2, kNavy = 4, kSilver = 7, kRed = 9, kLime = 10, kYellow = 11,
                kBlue = 12, kAqua = 14, kWhite = 15;

  p.fillRect(QRect(0, 0, 32, 32), colour(kNavy));

  // A few stars make the navy read as sky.
  for (const QPoint star : {QPoint(3, 4), QPoint(27, 3), QPoint(5, 17), QPoint(28, 14), QPoint(24, 20)})
    p.fillRect(QRect(star, QSize(1, 1)), colour(kSilver));

  // The Earth: a circle whose top shows as a curve, with a thin
  // atmosphere and two continents.
  p.setPen(Qt::NoPen);
  p.setBrush(colour(kAqua));
  p.drawEllipse(QPoint(16, 51), 26, 26);
  p.setBrush(colour(kBlue));
  p.drawEllipse(QPoint(16, 51), 25, 25);
  p.setBrush(colour(kGreen));
  p.drawEllipse(QRect(3, 29, 9, 5));
  p.drawEllipse(QRect(18, 28, 10, 6));
  p.setBrush(colour(kLime));
  p.drawEllipse(QRect(21, 29, 4, 2));

  // The apple: red body with a dark edge, a stem and a leaf.
  p.setPen(colour(kMaroon));
  p.setBrush(colour(kRed));
  p.drawEllipse(QRect(10, 3, 12, 11));
  p.fillRect(QRect(13, 5, 2, 2), colour(kWhite));
  p.fillRect(QRect(16, 1, 1, 3), colour(kMaroon));
  p.setPen(Qt::NoPen);
  p.setBrush(colour(kLime));
  p.drawPolygon(QPolygon{QPoint(17, 2), QPoint(20, 0), QPoint(22, 1), QPoint(19, 3)});

  // The arrow of the pull, from under the apple to the atmosphere.
  p.fillRect(QRect(15, 16, 3, 4), colour(kYellow));
  p.setBrush(colour(kYellow));
  p.drawPolygon(QPolygon{QPoint(11, 20), QPoint(21, 20), QPoint(16, 25)});
}

}  // namespace

// Drawn without antialiasing, so the conversion to indices loses nothing.
QImage AppIconImage() {
  const QList<QRgb> vga = VgaPalette();
  QImage icon(32, 32, QImage::Format_RGB32);
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing, false);
    DrawAppIcon(p, vga);
  }
  return icon.convertToFormat(QImage::Format_Indexed8, vga, Qt::ThresholdDither | Qt::AvoidDither);
}

QImage AppIconImage(int size) {
  QImage icon(size, size, QImage::Format_ARGB32);
  icon.fill(Qt::transparent);
  {
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 32.0, size / 32.0);
    DrawAppIcon(p, VgaPalette());
  }
  return icon;
}
