// The drawn button pictures and application icon, checked by what a viewer
// sees: the key colour only around the button, a white symbol on a dark
// disc, the word clear of disc and frame, and a 16-colour icon.
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QFont>
#include <QList>
#include <QMap>
#include <QRect>
#include <QSet>
#include <QtTest>

Q_DECLARE_METATYPE(ButtonPicture)

namespace {

constexpr QRgb kKey = qRgb(241, 240, 231);
// Antialiased edges land up to half a grid cell away from the aliased ones.
constexpr double kThemeIconMeanDiff = 35;

bool IsKey(const QImage &img, int x, int y) { return img.pixel(x, y) == kKey; }
bool IsDark(QRgb c) { return qGray(c) < 110; }
bool IsWhite(QRgb c) { return qRed(c) >= 200 && qGreen(c) >= 200 && qBlue(c) >= 200; }

// The key-coloured pixels reachable from the picture's border: what becomes
// transparent around the button. A key pixel outside this set is a hole.
QList<bool> Outside(const QImage &img) {
  const int w = img.width(), h = img.height();
  QList<bool> outside(w * h, false);
  QList<QPoint> todo;
  const auto visit = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= w || y >= h || outside[y * w + x] || !IsKey(img, x, y)) return;
    outside[y * w + x] = true;
    todo.append(QPoint(x, y));
  };
  for (int x = 0; x < w; ++x) visit(x, 0), visit(x, h - 1);
  for (int y = 0; y < h; ++y) visit(0, y), visit(w - 1, y);
  while (!todo.isEmpty()) {
    const QPoint p = todo.takeLast();
    visit(p.x() + 1, p.y()), visit(p.x() - 1, p.y()), visit(p.x(), p.y() + 1), visit(p.x(), p.y() - 1);
  }
  return outside;
}

// Runs of columns that hold dark pixels in the button's inner rows; from
// left to right: the frame, the disc, the letters of the word, the frame.
struct Run {
  int first, last, top, bottom;
  int width() const { return last - first + 1; }
  double middle() const { return (top + bottom + 1) / 2.0; }
};

QList<Run> InkRuns(const QImage &img) {
  QList<Run> runs;
  for (int x = 0; x < img.width(); ++x) {
    int top = -1, bottom = -1;
    for (int y = 4; y < img.height() - 4; ++y) {
      if (IsKey(img, x, y) || !IsDark(img.pixel(x, y))) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    if (top < 0) continue;
    if (!runs.isEmpty() && runs.last().last == x - 1) {
      Run &r = runs.last();
      r.last = x, r.top = std::min(r.top, top), r.bottom = std::max(r.bottom, bottom);
    } else {
      runs.append({x, x, top, bottom});
    }
  }
  return runs;
}

// The white pixels within the disc (inside its circle, so the face around
// it does not count).
struct Symbol {
  QRect box;
  int count = 0;
};

Symbol FindSymbol(const QImage &img, const Run &disc) {
  Symbol s;
  const double cx = (disc.first + disc.last + 1) / 2.0, cy = disc.middle(), r = disc.width() / 2.0 - 1.0;
  for (int y = disc.top; y <= disc.bottom; ++y)
    for (int x = disc.first; x <= disc.last; ++x)
      if (std::hypot(x + 0.5 - cx, y + 0.5 - cy) < r && IsWhite(img.pixel(x, y))) {
        s.box = s.box.united(QRect(x, y, 1, 1));
        ++s.count;
      }
  return s;
}

int WhiteInColumn(const QImage &img, const QRect &box, int x) {
  int n = 0;
  for (int y = box.top(); y <= box.bottom(); ++y) n += IsWhite(img.pixel(x, y));
  return n;
}

const QList<QRgb> &Vga() {
  static const QList<QRgb> colours{
      qRgb(0, 0, 0),       qRgb(128, 0, 0),   qRgb(0, 128, 0),   qRgb(128, 128, 0),
      qRgb(0, 0, 128),     qRgb(128, 0, 128), qRgb(0, 128, 128), qRgb(192, 192, 192),
      qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),   qRgb(255, 255, 0),
      qRgb(0, 0, 255),     qRgb(255, 0, 255), qRgb(0, 255, 255), qRgb(255, 255, 255)};
  return colours;
}

}  // namespace

class PicturesTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    // As the program does: the Windows font names map to metric-compatible fonts.
    QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
  }

  void buttonFrame_data() { ButtonTable(); }
  void buttonFrame() {
    QFETCH(ButtonPicture, which);
    QFETCH(int, width);
    const QImage img = ButtonImage(which);
    QCOMPARE(img.size(), QSize(width, 38));
    QCOMPARE(img.format(), QImage::Format_RGB888);
    QCOMPARE(img.depth(), 24);
    const int r = width - 1, b = 37;
    QCOMPARE(img.pixel(0, b), kKey);
    for (const QPoint corner : {QPoint(0, 0), QPoint(r, 0), QPoint(r, b)}) QCOMPARE(img.pixel(corner), kKey);

    const QList<bool> outside = Outside(img);
    QRect button;
    for (int y = 0; y <= b; ++y) {
      for (int x = 0; x <= r; ++x) {
        if (outside[y * width + x]) continue;
        QVERIFY2(!IsKey(img, x, y), qPrintable(QStringLiteral("key colour inside at %1,%2").arg(x).arg(y)));
        button = button.united(QRect(x, y, 1, 1));
        // Edge pixels must be clearly part of the button: near-key ones
        // show as a light halo once the key colour is transparent.
        const bool edge = (x > 0 && outside[y * width + x - 1]) || (x < r && outside[y * width + x + 1]) ||
                          (y > 0 && outside[(y - 1) * width + x]) || (y < b && outside[(y + 1) * width + x]);
        if (edge)
          QVERIFY2(qGray(img.pixel(x, y)) <= 200,
                   qPrintable(QStringLiteral("pale edge pixel at %1,%2").arg(x).arg(y)));
      }
    }
    // The button uses the picture and sits in its middle.
    QVERIFY(button.width() >= width - 4);
    QVERIFY(button.height() >= 38 - 4);
    QVERIFY(std::abs(button.top() - (b - button.bottom())) <= 1);
    QVERIFY(std::abs(button.left() - (r - button.right())) <= 1);
    // Rounded: the corner pixel of the button's box is not the button.
    QVERIFY(outside[button.top() * width + button.left()]);
    QVERIFY(outside[button.bottom() * width + button.right()]);
  }

  void buttonLayout_data() { ButtonTable(); }
  void buttonLayout() {
    QFETCH(ButtonPicture, which);
    const QImage img = ButtonImage(which);
    const QList<Run> runs = InkRuns(img);
    QVERIFY2(runs.size() >= 4, "expected frame, disc, word and frame");
    const Run &leftFrame = runs.first(), &disc = runs[1], &rightFrame = runs.last();
    QVERIFY(leftFrame.width() <= 2 && rightFrame.width() <= 2);
    QVERIFY(leftFrame.first <= 2 && rightFrame.last >= img.width() - 3);

    // A round disc at the left, centred vertically.
    QVERIFY2(disc.width() >= 18 && disc.width() <= 28, qPrintable(QString::number(disc.width())));
    QVERIFY(std::abs(disc.width() - (disc.bottom - disc.top + 1)) <= 1);
    QVERIFY(std::abs(disc.middle() - 19.0) <= 1.0);
    QVERIFY(disc.last < img.width() / 2);

    // The word between disc and right frame, clear of both, near the middle row.
    const Run &firstLetter = runs[2], &lastLetter = runs[runs.size() - 2];
    const int leftGap = firstLetter.first - disc.last - 1, rightGap = rightFrame.first - lastLetter.last - 1;
    const QByteArray gaps = QStringLiteral("gaps %1 and %2").arg(leftGap).arg(rightGap).toUtf8();
    QVERIFY2(leftGap >= 3 && rightGap >= 3, gaps);
    QVERIFY2(std::abs(leftGap - rightGap) <= 2, gaps);
    int top = 38, bottom = -1;
    for (qsizetype i = 2; i < runs.size() - 1; ++i) top = std::min(top, runs[i].top), bottom = std::max(bottom, runs[i].bottom);
    const int height = bottom - top + 1;
    QVERIFY2(height >= 8 && height <= 16, qPrintable(QString::number(height)));
    QVERIFY(std::abs((top + bottom + 1) / 2.0 - 19.0) <= 3.0);
    QVERIFY(lastLetter.last - firstLetter.first + 1 >= 20);
  }

  void buttonSymbol_data() {
    QTest::addColumn<ButtonPicture>("which");
    QTest::newRow("Start: play triangle") << ButtonPicture::Start;
    QTest::newRow("Next: chevron") << ButtonPicture::Next;
    QTest::newRow("Stop: square") << ButtonPicture::Stop;
  }
  void buttonSymbol() {
    QFETCH(ButtonPicture, which);
    const QImage img = ButtonImage(which);
    const QList<Run> runs = InkRuns(img);
    QVERIFY(runs.size() >= 4);
    const Run &disc = runs[1];
    const Symbol s = FindSymbol(img, disc);
    QVERIFY2(s.count >= 20, qPrintable(QString::number(s.count)));
    // White on dark: the disc shows around the symbol on all four sides.
    const int cy = s.box.center().y(), cx = s.box.center().x();
    QVERIFY(IsDark(img.pixel(s.box.left() - 2, cy)) && IsDark(img.pixel(s.box.right() + 2, cy)));
    QVERIFY(IsDark(img.pixel(cx, s.box.top() - 2)) && IsDark(img.pixel(cx, s.box.bottom() + 2)));
    // Centred on the disc.
    QVERIFY(std::abs((s.box.top() + s.box.bottom() + 1) / 2.0 - disc.middle()) <= 1.0);
    QVERIFY(std::abs((s.box.left() + s.box.right() + 1) / 2.0 - (disc.first + disc.last + 1) / 2.0) <= 2.0);
    QVERIFY(s.box.width() >= 7 && s.box.height() >= 7);

    const double fill = double(s.count) / (s.box.width() * s.box.height());
    const int leftColumn = WhiteInColumn(img, s.box, s.box.left() + 1);
    const int rightColumn = WhiteInColumn(img, s.box, s.box.right() - 1);
    const bool notch = !IsWhite(img.pixel(s.box.left() + 1, cy));
    switch (which) {
      case ButtonPicture::Stop:
        QVERIFY2(fill >= 0.9, qPrintable(QString::number(fill)));
        QVERIFY(std::abs(s.box.width() - s.box.height()) <= 1);
        break;
      case ButtonPicture::Start:
        // Solid at the left edge, tapering to a point at the right.
        QVERIFY2(fill > 0.35 && fill < 0.75, qPrintable(QString::number(fill)));
        QVERIFY(!notch);
        QVERIFY2(leftColumn >= 3 * rightColumn, qPrintable(QStringLiteral("%1 %2").arg(leftColumn).arg(rightColumn)));
        break;
      case ButtonPicture::Next:
        // Open at the left of the middle row, its point at the right.
        QVERIFY2(fill < 0.7, qPrintable(QString::number(fill)));
        QVERIFY(notch);
        QVERIFY(IsWhite(img.pixel(s.box.right() - 1, cy)));
        QVERIFY(!IsWhite(img.pixel(s.box.right() - 1, s.box.top() + 1)));
        break;
    }
  }

  // The raw form the window carries gives the picture back pixel for pixel;
  // bytes that are not one give no picture.
  void rawFormRoundTrip() {
    for (const ButtonPicture which : {ButtonPicture::Start, ButtonPicture::Next, ButtonPicture::Stop}) {
      const QImage drawn = ButtonImage(which);
      const QByteArray raw = RawPicture(drawn);
      const QImage back = FromRawPicture(raw);
      QCOMPARE(back.size(), drawn.size());
      QCOMPARE(back.convertToFormat(QImage::Format_RGB32), drawn.convertToFormat(QImage::Format_RGB32));
    }
    const QByteArray raw = RawPicture(ButtonImage(ButtonPicture::Stop));
    QVERIFY(FromRawPicture(QByteArray()).isNull());
    QVERIFY(FromRawPicture(raw.left(3)).isNull());
    QVERIFY(FromRawPicture(raw.chopped(1)).isNull());
    QVERIFY(FromRawPicture(raw + '\0').isNull());
  }

  void deterministic() {
    for (const ButtonPicture which : {ButtonPicture::Start, ButtonPicture::Next, ButtonPicture::Stop}) {
      QImage first = ButtonImage(which);
      const QImage untouched = first.copy();
      first.fill(Qt::red);  // a caller's change must not reach the next call
      QCOMPARE(ButtonImage(which), untouched);
    }
    QImage icon = AppIconImage();
    const QImage untouched = icon.copy();
    icon.fill(0);
    QCOMPARE(AppIconImage(), untouched);
  }

  void appIcon() {
    const QImage icon = AppIconImage();
    QCOMPARE(icon.size(), QSize(32, 32));
    QCOMPARE(icon.format(), QImage::Format_Indexed8);
    QVERIFY(icon.colorCount() >= 1 && icon.colorCount() <= 16);
    for (const QRgb c : icon.colorTable())
      QVERIFY2(Vga().contains(c), qPrintable(QString::number(c, 16)));
    QSet<int> used;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const int index = icon.pixelIndex(x, y);
        QVERIFY(index < icon.colorCount());
        used.insert(index);
      }
    QVERIFY2(used.size() >= 5, qPrintable(QString::number(used.size())));
    // No colour floods the picture: the subject is visible against the sky.
    QMap<int, int> area;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) ++area[icon.pixelIndex(x, y)];
    for (const int n : area) QVERIFY(n < 32 * 32 * 3 / 4);
  }

  void themeIcon_data() {
    QTest::addColumn<int>("size");
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) QTest::newRow(qPrintable(QString::number(size))) << size;
  }

  // The icon theme's pictures are the window's icon at another size: they
  // fill their square and, brought to a common size, show the same colours
  // wherever the 32-pixel picture has them (the edges of shapes may differ).
  void themeIcon() {
    QFETCH(int, size);
    const QImage icon = AppIconImage(size);
    QCOMPARE(icon.size(), QSize(size, size));
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) QCOMPARE(qAlpha(icon.pixel(x, y)), 255);

    const int common = std::min(size, 32);
    const auto toCommon = [common](const QImage &image) {
      return image.convertToFormat(QImage::Format_ARGB32)
          .scaled(common, common, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    const QImage theme = toCommon(icon), window = toCommon(AppIconImage());
    int far = 0;
    double total = 0;
    for (int y = 0; y < common; ++y)
      for (int x = 0; x < common; ++x) {
        const QRgb a = theme.pixel(x, y), b = window.pixel(x, y);
        const int diff = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                   std::abs(qBlue(a) - qBlue(b))});
        total += diff;
        if (diff > 128) ++far;
      }
    const double mean = total / (common * common);
    QVERIFY2(mean < kThemeIconMeanDiff, qPrintable(QString::number(mean)));
    QVERIFY2(far < common * common * 12 / 100, qPrintable(QString::number(far)));
  }

 private:
  static void ButtonTable() {
    QTest::addColumn<ButtonPicture>("which");
    QTest::addColumn<int>("width");
    QTest::newRow("Start") << ButtonPicture::Start << 79;
    QTest::newRow("Next") << ButtonPicture::Next << 73;
    QTest::newRow("Stop") << ButtonPicture::Stop << 73;
  }
};

QTEST_MAIN(PicturesTest)
#include "pictures_test.moc"
