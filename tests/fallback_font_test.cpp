// The window on a machine whose stand-in for Arial is not its metric twin:
// DejaVu Sans, which is wider. Each label must still be as wide as its
// caption in the font it gets, so a lit line covers the caption whole and
// no more.
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QTest>

#include "form1.h"
#include "shell.h"
#include "support.h"
#include "widgets.h"

namespace {
const QString kStandIn = QStringLiteral("DejaVu Sans");

// The columns that hold anything but the background, as first and last (-1, -1 for none).
std::pair<int, int> InkColumns(const QImage& image, const QColor& background) {
  int first = -1, last = -1;
  for (int x = 0; x < image.width(); ++x)
    for (int y = 0; y < image.height(); ++y)
      if (image.pixelColor(x, y) != background) {
        if (first < 0) first = x;
        last = x;
        break;
      }
  return {first, last};
}

// The caption drawn on its own, with room to spare, as a label in that font would draw it.
QImage FreeCaption(const QLabel* label, const QColor& background) {
  const QFontMetrics metrics(label->font());
  QImage image(metrics.horizontalAdvance(label->text()) + 2 * metrics.height(), label->height(),
               QImage::Format_RGB32);
  image.fill(background);
  QPainter painter(&image);
  painter.setFont(label->font());
  painter.setPen(label->palette().color(QPalette::WindowText));
  painter.drawText(image.rect(), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, label->text());
  return image;
}
}  // namespace

class FallbackFontTest : public QObject, LessonWindow {
  Q_OBJECT

 private slots:
  void init() { QVERIFY(Open()); }
  void cleanup() { form.reset(); }

  void theListingGetsTheStandIn() {
    QCOMPARE(QFontInfo(control("Label5")->font()).family(), kStandIn);
  }

  void labelsAreAsWideAsTheirCaptions() {
    const QList<OpaqueLabel*> labels = form->findChildren<OpaqueLabel*>();
    QCOMPARE(labels.size(), 23);
    for (const OpaqueLabel* label : labels) {
      const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
      QVERIFY2(label->width() == advance, qPrintable(QStringLiteral("%1: caption %2 px, label %3 px")
                                                         .arg(label->objectName())
                                                         .arg(advance)
                                                         .arg(label->width())));
      QCOMPARE(label->height(), 29);
    }
  }

  // Lit, each line shows the whole of its caption: the ink ends where it ends
  // when the caption is drawn with room to spare.
  void aLitLineShowsItsCaptionWhole() {
    for (const char* name : {"Label5", "Label6", "Label7", "Label8", "Label11", "Label12", "Label14", "Label16", "Label18"}) {
      auto* line = control<OpaqueLabel>(name);
      SetColor(line, clYellow());
      const QImage lit = line->grab().toImage().convertToFormat(QImage::Format_RGB32);
      const auto seen = InkColumns(lit, clYellow());
      const auto whole = InkColumns(FreeCaption(line, clYellow()), clYellow());
      QVERIFY2(seen == whole, qPrintable(QStringLiteral("%1: ink %2..%3, whole caption %4..%5")
                                             .arg(name)
                                             .arg(seen.first)
                                             .arg(seen.second)
                                             .arg(whole.first)
                                             .arg(whole.second)));
    }
  }

  // A font change sizes the label anew; it stays where it is and as high.
  void aFontChangeResizesTheLabel() {
    auto* line = control<OpaqueLabel>("Label14");
    const QPoint at = line->pos();
    for (const int pixels : {30, 18}) {
      QFont font = line->font();
      font.setPixelSize(pixels);
      line->setFont(font);
      QCOMPARE(line->width(), QFontMetrics(font).horizontalAdvance(line->text()));
      QCOMPARE(line->pos(), at);
      QCOMPARE(line->height(), 29);
    }
  }
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  // In place of the metric twin, before any font is resolved.
  QFont::removeSubstitutions(QStringLiteral("Arial"));
  QFont::insertSubstitution(QStringLiteral("Arial"), kStandIn);
  FallbackFontTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "fallback_font_test.moc"
