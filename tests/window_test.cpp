// The lesson window at rest: its controls as laid out, the fonts they get,
// and the focus rule.
#include <algorithm>
#include <optional>

#include <QAbstractButton>
#include <QAccessible>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScopeGuard>
#include <QSet>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWindow>

#include "form1.h"
#include "lesson.h"
#include "pictures.h"
#include "shell.h"
#include "support.h"
#include "widgets.h"

namespace {
struct ControlRow {
  const char* name;
  const char* parent;
  QRect geometry;
  const char16_t* text;  // nullptr: the control shows no text of its own
  bool enabled;
  const char* family;
  int pixelSize;
  bool bold;
  bool italic;
};

const ControlRow kControls[] = {
    {"PageControl1", "Form1", {0, 0, 799, 494}, nullptr, true, "Arial", 13, false, false},
    {"Panel1", "TabSheet1", {0, 43, 417, 374}, u"", true, "Arial", 13, false, false},
    {"Label1", "Panel1", {8, 8, 13, 29}, u"1", false, "Arial", 24, true, false},
    {"Label5", "Panel1", {32, 8, 245, 29}, u"program  Gravitation;", true, "Arial", 24, true, false},
    {"Label2", "Panel1", {8, 40, 13, 29}, u"2", false, "Arial", 24, true, false},
    {"Label6", "Panel1", {32, 40, 167, 29}, u"const   g=9.81;", true, "Arial", 24, true, false},
    {"Label3", "Panel1", {8, 72, 13, 29}, u"3", false, "Arial", 24, true, false},
    {"Label7", "Panel1", {32, 72, 169, 29}, u"var   m,F:  real;", true, "Arial", 24, true, false},
    {"Label4", "Panel1", {8, 104, 13, 29}, u"4", false, "Arial", 24, true, false},
    {"Label8", "Panel1", {32, 104, 65, 29}, u"begin", true, "Arial", 24, true, false},
    {"Label9", "Panel1", {8, 136, 13, 29}, u"5", false, "Arial", 24, true, false},
    {"Label11", "Panel1", {32, 136, 288, 29}, u"   Write('Введіть масу: ');", true, "Arial", 24, true, false},
    {"Label10", "Panel1", {8, 168, 13, 29}, u"6", false, "Arial", 24, true, false},
    {"Label12", "Panel1", {32, 168, 153, 29}, u"   ReadLn(m);", true, "Arial", 24, true, false},
    {"Label13", "Panel1", {8, 200, 13, 29}, u"7", false, "Arial", 24, true, false},
    {"Label14", "Panel1", {32, 200, 109, 29}, u"   F:=m*g;", true, "Arial", 24, true, false},
    {"Label15", "Panel1", {8, 232, 13, 29}, u"8", false, "Arial", 24, true, false},
    {"Label16", "Panel1", {32, 232, 382, 29}, u"   WriteLn('Сила тяжіння: ',F:0:4);", true, "Arial", 24, true, false},
    {"Label17", "Panel1", {8, 264, 13, 29}, u"9", false, "Arial", 24, true, false},
    {"Label18", "Panel1", {32, 264, 50, 29}, u"end.", true, "Arial", 24, true, false},
    {"Panel2", "TabSheet1", {420, 43, 369, 198}, u"", true, "Arial", 13, false, false},
    {"Label19", "Panel2", {8, 2, 95, 29}, u"Пам'ять", false, "Arial", 24, true, false},
    {"Label20", "Panel2", {40, 40, 22, 29}, u"g:", false, "Arial", 24, true, false},
    {"Label21", "Panel2", {192, 40, 28, 29}, u"m:", false, "Arial", 24, true, false},
    {"Label22", "Panel2", {40, 104, 22, 29}, u"F:", false, "Arial", 24, true, false},
    {"Label23", "Panel2", {8, 168, 71, 29}, u"Екран", false, "Arial", 24, true, false},
    {"Edit1", "Panel2", {72, 40, 97, 45}, u"   ?!", true, "Arial", 32, true, false},
    {"Edit2", "Panel2", {224, 40, 129, 45}, u"     ?!", true, "Arial", 32, true, false},
    {"Edit3", "Panel2", {72, 104, 185, 45}, u"        ?!", true, "Arial", 32, true, false},
    {"Panel3", "TabSheet1", {418, 240, 369, 175}, u"", true, "Arial", 13, false, false},
    {"Memo1", "Panel3", {0, 0, 384, 175}, u"", true, "Arial", 24, true, false},
    {"Panel4", "TabSheet1", {0, 420, 790, 43}, nullptr, true, "Arial", 13, false, false},
    {"SpeedButton1", "Panel4", {56, 2, 80, 39}, nullptr, true, "Arial", 13, false, false},
    {"SpeedButton2", "Panel4", {168, 2, 74, 39}, nullptr, false, "Arial", 13, false, false},
    {"SpeedButton3", "Panel4", {280, 2, 74, 39}, nullptr, true, "Arial", 13, false, false},
    {"Panel5", "TabSheet1", {0, 0, 793, 41}, u"Завдання: знайти силу F, з якою Земля притягує тіло масoю m.", true, "Georgia", 16, true, true},
    {"Edit4", "Panel5", {24, 16, 0, 26}, u"", true, "Georgia", 16, true, true},
    {"Memo2", "TabSheet2", {0, 0, 801, 465}, u"program  Gravitation;\nconst  g=9.81;\nvar  m,F:  real;\nbegin\n   Write('Введіть масу: ');\n   ReadLn(m);\n   F:=m*g;\n   WriteLn('Сила тяжіння: ',F:0:4);\nend.", true, "Arial", 24, true, false},
};

QString TextOf(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* memo = qobject_cast<const QPlainTextEdit*>(w)) return memo->toPlainText();
  if (auto* panel = qobject_cast<const BevelPanel*>(w)) return panel->caption();
  return {};
}

// The face a font asking for the family is drawn in: the family itself, or
// where it is missing, the stand-in that this machine gives it.
QString FaceFor(const char* family) { return QFontInfo(QFont(QString::fromLatin1(family))).family(); }

// How far a control's width may lie from the lesson's: 2 px with Arial or
// its metric twin as Linux draws it. Wine's offscreen platform hints the twin
// fully, rounding every glyph's advance to whole pixels, so there a caption
// may also drift by half a pixel a character; never with the real Arial.
int WidthTolerance(const QWidget* w) {
#ifdef Q_OS_WIN
  if (QFontInfo(w->font()).family() != QStringLiteral("Arial")) return std::max<int>(2, (TextOf(w).size() + 1) / 2);
#endif
  Q_UNUSED(w);
  return 2;
}
}  // namespace

class WindowTest : public QObject, LessonWindow {
  Q_OBJECT

 private:

 private slots:
  void init() {
    QVERIFY(Open());
  }
  void cleanup() { form.reset(); }

  void window() {
    QCOMPARE(form->objectName(), QStringLiteral("Form1"));
    QCOMPARE(form->size(), QSize(800, 494));
    QCOMPARE(form->minimumSize(), QSize(800, 494));
    QCOMPARE(form->maximumSize(), QSize(800, 494));
    QCOMPARE(form->pos(), QPoint(192, 114));
    QCOMPARE(form->windowTitle(), QString::fromUtf16(u"Лінійний алгоритм. Сила тяжіння."));
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QCOMPARE(QFontInfo(form->font()).family(), FaceFor("Times New Roman"));
    QCOMPARE(form->font().pixelSize(), 13);
    const QImage icon = form->windowIcon().pixmap(32, 32).toImage();
    QCOMPARE(icon.size(), QSize(32, 32));

    auto* pages = control<QTabWidget>("PageControl1");
    QCOMPARE(pages->count(), 2);
    QCOMPARE(pages->currentIndex(), 0);
    QCOMPARE(pages->widget(0)->objectName(), QStringLiteral("TabSheet1"));
    QCOMPARE(pages->widget(1)->objectName(), QStringLiteral("TabSheet2"));
    QCOMPARE(pages->tabText(0), QString::fromUtf16(u"Демонстрація"));
    QCOMPARE(pages->tabText(1), QString::fromUtf16(u"Текст програми"));
  }

  void controlTree() {
    for (const ControlRow& row : kControls) {
      const QString name = QString::fromLatin1(row.name);
      QWidget* w = control(row.name);
      QVERIFY2(w->parentWidget(), row.name);
      QCOMPARE(w->parentWidget()->objectName(), QString::fromLatin1(row.parent));
      // A label is as wide as its caption; Arial's metric twin lands within 2 px of Arial's widths.
      const bool sized = qobject_cast<OpaqueLabel*>(w);
      const QRect expected = sized ? QRect(row.geometry.topLeft(), QSize(w->width(), row.geometry.height())) : row.geometry;
      QVERIFY2(w->geometry() == expected && std::abs(w->width() - row.geometry.width()) <= WidthTolerance(w),
               qPrintable(name + QStringLiteral(": %1,%2 %3x%4").arg(w->x()).arg(w->y()).arg(w->width()).arg(w->height())));
      if (row.text) QCOMPARE(TextOf(w), QString::fromUtf16(row.text));
      QVERIFY2(w->isEnabled() == row.enabled, row.name);
      QCOMPARE(QFontInfo(w->font()).family(), FaceFor(row.family));
      QVERIFY2(w->font().pixelSize() == row.pixelSize, qPrintable(name + QString::number(w->font().pixelSize())));
      QVERIFY2(w->font().bold() == row.bold, row.name);
      QVERIFY2(w->font().italic() == row.italic, row.name);
    }
  }

  void panelFourCaptionStartsWith143Blanks() {
    const QString caption = control<BevelPanel>("Panel4")->caption();
    QCOMPARE(caption.left(143), QString(143, u' '));
    QVERIFY(caption.size() > 143 && caption.at(143) != u' ');
    // The visible words must lie right of the buttons and inside the panel.
    auto* panel = control<BevelPanel>("Panel4");
    const QFontMetrics metrics(panel->font());
    const int width = metrics.horizontalAdvance(caption);
    const int left = (panel->width() - width) / 2 + metrics.horizontalAdvance(caption.left(143));
    QVERIFY2(left > control("SpeedButton3")->geometry().right(), qPrintable(QString::number(left)));
    QVERIFY2(left + width - metrics.horizontalAdvance(caption.left(143)) < panel->width(), qPrintable(QString::number(width)));
  }

  void cellsAndScreensAreReadOnlyDisplays() {
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
      auto* cell = control<QLineEdit>(name);
      QVERIFY(cell->isReadOnly());
      QCOMPARE(Color(cell), QApplication::palette().color(QPalette::Active, QPalette::ToolTipBase));
      QCOMPARE(cell->palette().color(QPalette::Text), QColor(128, 0, 0));
      QCOMPARE(cell->layoutDirection(), Qt::LeftToRight);
    }
    for (const char* name : {"Memo1", "Memo2"}) {
      auto* memo = control<QPlainTextEdit>(name);
      QVERIFY(memo->isReadOnly());
      QCOMPARE(memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
      QCOMPARE(memo->wordWrapMode(), QTextOption::WordWrap);
      QCOMPARE(memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
      QCOMPARE(memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }
    QVERIFY(control<QPlainTextEdit>("Memo1")->toPlainText().isEmpty());
  }

  void listingLabelsAreOpaqueAndLinesAtRest() {
    // Drawn without the window's background, a label still covers all of its rectangle.
    const QColor under = Qt::magenta;
    for (int i = 1; i <= 23; ++i) {
      auto* label = control<QLabel>(qPrintable(QStringLiteral("Label%1").arg(i)));
      QImage image(label->size(), QImage::Format_RGB32);
      image.fill(under);
      label->render(&image, QPoint(), QRegion(), QWidget::RenderFlags());
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
          QVERIFY2(image.pixelColor(x, y) != under, qPrintable(label->objectName() + QStringLiteral(" at %1,%2").arg(x).arg(y)));
    }
    for (const char* name : {"Label11", "Label12", "Label14", "Label16"})
      QCOMPARE(Color(control(name)), QApplication::palette().color(QPalette::Active, QPalette::Window));
  }

  // A lit line is painted over its whole rectangle, leading blanks included.
  void highlightCoversTheWholeLabel() {
    for (const char* name : {"Label11", "Label14"}) {
      QWidget* line = control(name);
      SetColor(line, clYellow());
      const QImage image = line->grab().toImage();
      QCOMPARE(image.size(), line->size() * image.devicePixelRatio());
      for (const QPoint p : {QPoint(0, 0), QPoint(image.width() - 1, image.height() - 1), QPoint(3, image.height() / 2),
                             QPoint(image.width() - 1, 0), QPoint(0, image.height() - 1)})
        QVERIFY2(image.pixelColor(p) == clYellow(), qPrintable(QStringLiteral("%1 at %2,%3").arg(name).arg(p.x()).arg(p.y())));
    }
  }

  // A disabled label shows its text in the light and the shadow colour
  // only; an enabled one in the window-text colour.
  void disabledLabelsAreEngraved() {
    // Drawn in the active group's colours, also where a theme's disabled group would wash them out.
    QPalette washed = form->palette();
    washed.setColor(QPalette::Disabled, QPalette::Light, washed.color(QPalette::Active, QPalette::Window));
    washed.setColor(QPalette::Disabled, QPalette::Dark, washed.color(QPalette::Active, QPalette::Mid));
    form->setPalette(washed);
    const QColor light = form->palette().color(QPalette::Active, QPalette::Light);
    const QColor shadow = form->palette().color(QPalette::Active, QPalette::Dark);
    const auto colours = [](QWidget* w) {
      QSet<QRgb> seen;
      const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
      for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) seen.insert(image.pixel(x, y));
      return seen;
    };
    for (const char* name : {"Label1", "Label9", "Label19", "Label23"}) {
      const QSet<QRgb> seen = colours(control(name));
      QVERIFY2(seen.contains(light.rgb()) && seen.contains(shadow.rgb()), name);
      QVERIFY2(!seen.contains(clWindowText().rgb()), name);
    }
    QVERIFY(colours(control("Label5")).contains(clWindowText().rgb()));
  }

  // The highlight of a line covers the caption's own extent, so each label's
  // width must be its caption's width in the font it is drawn in.
  void captionsFitTheirWidths() {
    for (const ControlRow& row : kControls) {
      auto* label = qobject_cast<QLabel*>(control(row.name));
      if (!label) continue;
      const int advance = QFontMetrics(label->font()).horizontalAdvance(label->text());
      QVERIFY2(advance == label->width(),
               qPrintable(QStringLiteral("%1: text %2 px, label %3 px").arg(row.name).arg(advance).arg(label->width())));
    }
  }

  void fontsResolveToTheirStandIns() {
    // Without the real fonts, the metric twins must be what is drawn.
    const struct {
      const char* control;
      QStringList acceptable;
    } rows[] = {
        {"Label5", {"Arial", "Liberation Sans"}},
        {"Panel5", {"Georgia", "PT Serif"}},
    };
    for (const auto& row : rows) {
      const QString family = QFontInfo(control(row.control)->font()).family();
      QVERIFY2(row.acceptable.contains(family), qPrintable(family));
    }
    QVERIFY(QStringList({"Times New Roman", "Liberation Serif"}).contains(QFontInfo(form->font()).family()));
  }

  void numberDisplaysFallBackForAnySeparator() {
    // The cells and the screen show numbers in the user's decimal separator,
    // which their font may lack (U+066B, the Arabic one, is not in Arial's
    // stand-in); another installed font must draw it. They have laid out
    // Latin text already, which is when a font without fallbacks would
    // settle on its one face.
    const char32_t separator = 0x066B;
    if (QFontDatabase::families(QFontDatabase::Arabic).isEmpty()) QSKIP("No font here has the Arabic separator");
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Memo1"}) {
      QWidget* display = control(name);
      QVERIFY2(QFontMetrics(display->font()).inFontUcs4(separator), name);
    }
  }

  // Building the window leaves the application's fonts as the platform set
  // them: its own, and the ones a theme gives a class of widgets (the
  // message box's, the tooltip's; here one put in for the test).
  // QApplication::setFont, even back to what it was, would drop those.
  void buildingLeavesTheApplicationFonts() {
    QFont boxFont(QStringLiteral("Liberation Serif"));
    boxFont.setPixelSize(17);
    QApplication::setFont(boxFont, "QMessageBox");
    const QFont general = QApplication::font();
    const QFont boxBefore = QApplication::font("QMessageBox");
    { const TForm1 another; }
    const QFont boxAfter = QApplication::font("QMessageBox");
    const QFont generalAfter = QApplication::font();
    QApplication::setFont(general, "QMessageBox");
    QCOMPARE(boxBefore, boxFont);
    QCOMPARE(boxAfter, boxFont);
    QCOMPARE(generalAfter, general);
  }

  // Building the window sets the application's font for a while, so Qt no
  // longer renews it when the system's settings change: a theme change must.
  void aThemeChangeRenewsTheApplicationFont() {
    { const TForm1 another; }
    const QFont system = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    QFont stale(QStringLiteral("Liberation Mono"));
    stale.setPixelSize(31);
    QGuiApplication::setFont(stale);  // the font the system had before the change
    QWindow window;
    QEvent change(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&window, &change);
    const QFont renewed = QGuiApplication::font();
    QGuiApplication::setFont(system);
    QCOMPARE(renewed, system);
  }

  // A theme changed while the lesson is open (a dark mode switched on) leaves
  // the window as it opened, pixel for pixel: the lit line, the cells as they
  // are written and back at rest, and the screen's text on its background.
  void aPaletteChangeLeavesTheWindowsLook() {
    const auto steps = [this](std::initializer_list<Qt::Key> keys) {
      for (const Qt::Key key : keys) Key(key);
      return form->grab().toImage();
    };
    const QImage lit = steps({Qt::Key_Escape, Qt::Key_F9, Qt::Key_F7});  // line 5 lit, g written
    const QImage printed = steps({Qt::Key_F7, Qt::Key_F7, Qt::Key_F7});   // line 8: F read, the screen's line
    Key(Qt::Key_Escape);
    const QPalette before = QApplication::palette();
    // The later tests meet the palette and the lesson as they were.
    const auto restore = qScopeGuard([&] {
      QApplication::setPalette(before);
      TheLesson = Lesson();
    });
    QPalette dark(QColor(45, 45, 45), QColor(30, 30, 30));
    dark.setColor(QPalette::ToolTipBase, QColor(60, 60, 20));
    QApplication::setPalette(dark);
    const QImage litAfter = steps({Qt::Key_F9, Qt::Key_F7});
    const QImage printedAfter = steps({Qt::Key_F7, Qt::Key_F7, Qt::Key_F7});
    QVERIFY(litAfter == lit);
    QVERIFY(printedAfter == printed);
  }

  // The tab widget draws its frame in tiles, so that drawing it starts none
  // of Qt's painting threads: pixel for pixel as the style draws it whole.
  void tabFrameAsTheStyleDrawsIt() {
    for (const QSize size : {QSize(799, 494), QSize(97, 61), QSize(45, 230)}) {
      PageControl tiled;
      struct : QTabWidget {
        void useTheSameBar() { setTabBar(new HotTrackTabBar(this)); }
      } whole;
      whole.useTheSameBar();
      for (QTabWidget* tabs : {static_cast<QTabWidget*>(&tiled), static_cast<QTabWidget*>(&whole)}) {
        tabs->addTab(new QWidget, QStringLiteral("Програма"));
        tabs->addTab(new QWidget, QStringLiteral("Текст програми"));
        tabs->resize(size);
        tabs->show();  // laid out, as only a shown tab widget is
        QVERIFY(QTest::qWaitForWindowExposed(tabs));
      }
      QCOMPARE(tiled.grab().toImage(), whole.grab().toImage());
      // Enlarged, as for a projector, where the tiles' edges fall between pixels.
      for (const qreal ratio : {1.25, 1.5, 2.0}) {
        const auto drawn = [&](QWidget& tabs) {
          QImage image((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
          image.setDevicePixelRatio(ratio);
          image.fill(Qt::transparent);
          tabs.render(&image);
          return image;
        };
        QCOMPARE(drawn(tiled), drawn(whole));
      }
    }
  }

  void pictureButtons() {
    const struct {
      const char* name;
      const char* accessible;
      bool enabled;
    } rows[] = {{"SpeedButton1", "Start", true}, {"SpeedButton2", "Next", false}, {"SpeedButton3", "Stop", true}};
    for (const auto& row : rows) {
      auto* button = control<QAbstractButton>(row.name);
      QCOMPARE(button->text(), QString());
      QCOMPARE(button->focusPolicy(), Qt::NoFocus);
      QCOMPARE(button->accessibleName(), QString::fromLatin1(row.accessible));
      QCOMPARE(button->isEnabled(), row.enabled);
    }
    // An enabled button shows its picture, drawn at build time, as the
    // picture code draws it now, save where the key colour lets the window
    // through; held down, one pixel down and right.
    const struct {
      const char* name;
      ButtonPicture picture;
      bool down;
    } pictures[] = {{"SpeedButton1", ButtonPicture::Start, false},
                    {"SpeedButton3", ButtonPicture::Stop, false},
                    {"SpeedButton1", ButtonPicture::Start, true}};
    for (const auto& row : pictures) {
      const QImage drawn = ButtonImage(row.picture).convertToFormat(QImage::Format_RGB32);
      auto* button = control<QAbstractButton>(row.name);
      button->setDown(row.down);
      const QImage shown = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
      button->setDown(false);
      const int at = row.down ? 1 : 0;
      QVERIFY2(shown.width() >= drawn.width() + at && shown.height() >= drawn.height() + at, row.name);
      const QRgb key = drawn.pixel(0, drawn.height() - 1);
      int differing = 0;
      for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
          if (drawn.pixel(x, y) != key && shown.pixel(x + at, y + at) != drawn.pixel(x, y)) ++differing;
      QVERIFY2(differing == 0, qPrintable(QStringLiteral("%1: %2 pixels").arg(row.name).arg(differing)));
    }
    // A disabled button is drawn greyed: its rendering differs from the enabled one.
    auto* next = control<QAbstractButton>("SpeedButton2");
    const QImage greyed = next->grab().toImage();
    next->setEnabled(true);
    const QImage normal = next->grab().toImage();
    QVERIFY(greyed != normal);
  }

  // What a screen reader hears of the window at rest: a name for every
  // control a learner meets, the cells' texts as their values, nothing said
  // of colours yet, and the lesson's name where the focus rests.
  void accessibleNamesAndValues() {
    const struct {
      const char* control;
      const char16_t* name;
      const char16_t* value;  // nullptr: not checked
    } rows[] = {
        {"Edit1", u"g", u"   ?!"},
        {"Edit2", u"m", u"     ?!"},
        {"Edit3", u"F", u"        ?!"},
        {"Memo1", u"Екран", u""},
        {"Panel2", u"Пам'ять", nullptr},
        {"Panel1", u"Програма", nullptr},
        {"Memo2", u"Текст програми", nullptr},
        {"SpeedButton1", u"Start", nullptr},
        {"SpeedButton2", u"Next", nullptr},
        {"SpeedButton3", u"Stop", nullptr},
        {"Edit4", u"Лінійний алгоритм. Сила тяжіння.", nullptr},
        {"Label11", u"   Write('Введіть масу: ');", nullptr},
    };
    for (const auto& row : rows) {
      QAccessibleInterface* face = QAccessible::queryAccessibleInterface(control(row.control));
      QVERIFY2(face, row.control);
      QCOMPARE(face->text(QAccessible::Name), QString::fromUtf16(row.name));
      if (row.value) QCOMPARE(face->text(QAccessible::Value), QString::fromUtf16(row.value));
    }
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Label11", "Label12", "Label14", "Label16"})
      QVERIFY2(QAccessible::queryAccessibleInterface(control(name))->text(QAccessible::Description).isEmpty(), name);
  }

  // Each button's tooltip, and what a screen reader says of it, names the
  // keys that press it, and no other button's.
  // The tooltips name the keys from the keys' table; a screen reader hears them.
  void buttonsNameTheirKeys() {
    const struct {
      const char* button;
      QString tip;
    } rows[] = {
        {"SpeedButton1", QStringLiteral("Почати: F9, Ctrl+F9, F5 або Page Down")},
        {"SpeedButton2", QStringLiteral("Наступний крок: F7, F8 або Page Down. Крок назад: Page Up або Shift+F8")},
        {"SpeedButton3", QStringLiteral("Зупинити: Ctrl+F2 або Esc")},
    };
    for (const auto& row : rows) {
      QWidget* button = control(row.button);
      QCOMPARE(button->toolTip(), row.tip);
      QCOMPARE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description), row.tip);
    }
  }

  // Qt's keys as the lesson's: the number pad's are the same keys, and any
  // modifier but Ctrl and Shift makes another keystroke.
  void qtKeysAreTheLessonsKeys() {
    const struct {
      QKeyCombination qt;
      std::optional<Keystroke> stroke;
    } rows[] = {
        {Qt::Key_F9, Keystroke{Key::F9}},
        {Qt::CTRL | Qt::Key_F9, Keystroke{Key::F9, true}},
        {Qt::SHIFT | Qt::Key_F8, Keystroke{Key::F8, false, true}},
        {Qt::CTRL | Qt::SHIFT | Qt::Key_F2, Keystroke{Key::F2, true, true}},
        {Qt::KeypadModifier | Qt::Key_PageDown, Keystroke{Key::PageDown}},
        {Qt::KeypadModifier | Qt::Key_PageUp, Keystroke{Key::PageUp}},
        {Qt::ALT | Qt::Key_F9, Keystroke{Key::F9, false, false, true}},
        {Qt::META | Qt::Key_Escape, Keystroke{Key::Escape, false, false, true}},
        {Qt::Key_F5, Keystroke{Key::F5}},
        {Qt::Key_F7, Keystroke{Key::F7}},
        {Qt::Key_Escape, Keystroke{Key::Escape}},
        {Qt::Key_A, std::nullopt},
        {Qt::Key_5, std::nullopt},
        {Qt::Key_Space, std::nullopt},
        {Qt::Key_Return, std::nullopt},
        {Qt::Key_F3, Keystroke{Key::F3}},
        {Qt::Key_F6, Keystroke{Key::F6}},
        {Qt::Key_F11, std::nullopt},
    };
    for (const auto& row : rows)
      QVERIFY2(KeystrokeOf(row.qt) == row.stroke, qPrintable(QString::number(row.qt.toCombined(), 16)));
  }

  void focusGoesToTheSinkOnActivation() {
    QCOMPARE(QApplication::focusWidget(), control("Edit4"));
    QCOMPARE(control("Edit4")->width(), 0);
  }

  void clickOnACellOrTheScreenEndsOnTheSink() {
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Memo1"}) {
      QWidget* target = control(name);
      if (auto* memo = qobject_cast<QPlainTextEdit*>(target)) target = memo->viewport();
      QTest::mousePress(target, Qt::LeftButton, {}, QPoint(10, 10));
      QCOMPARE(QApplication::focusWidget(), control(name));
      QTest::mouseRelease(target, Qt::LeftButton, {}, QPoint(10, 10));
      QCOMPARE(QApplication::focusWidget(), control("Edit4"));
    }
  }

  // Only the left button clicks: the right and the middle one leave the
  // focus where their press put it. (Released straight at the control: on
  // the way through the window, the right press would open a context menu.)
  void otherButtonsDoNotClick() {
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Memo1"}) {
      for (const Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        QWidget* cell = control(name);
        QWidget* target = cell;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(cell)) target = memo->viewport();
        cell->setFocus(Qt::MouseFocusReason);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(10, 10), target->mapToGlobal(QPointF(10, 10)), button,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &release);
        QVERIFY2(QApplication::focusWidget() == cell, qPrintable(QStringLiteral("%1, button %2").arg(name).arg(button)));
      }
    }
  }

  void tabWalksTheTabOrder() {
    auto* tabs = control<QTabWidget>("PageControl1")->tabBar();
    const QList<QWidget*> expected = {tabs, control("Edit1"), control("Edit2"), control("Edit3"), control("Memo1"),
                                      control("Edit4")};
    for (QWidget* next : expected) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget(), next);
    }
  }

  void typingAndPastingChangeNothing() {
    QApplication::clipboard()->setText(QStringLiteral("123"));
    for (const char* name : {"Edit1", "Edit2", "Edit3", "Memo1", "Edit4"}) {
      QWidget* w = control(name);
      const QString before = TextOf(w);
      w->setFocus(Qt::TabFocusReason);
      QTest::keyClicks(w, QStringLiteral("42,5"));
      QTest::keyClick(w, Qt::Key_Backspace);
      QTest::keyClick(w, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(TextOf(w), before);
    }
  }

  void tabCaptionsLightUnderTheMouse() {
    QTabBar* tabs = control<QTabWidget>("PageControl1")->tabBar();
    const QColor hot = tabs->palette().color(QPalette::Highlight);
    QTest::mouseMove(tabs, tabs->tabRect(1).center());
    QTRY_COMPARE(tabs->tabTextColor(1), hot);
    QVERIFY(tabs->tabTextColor(0) != hot);
    QTest::mouseMove(tabs, tabs->tabRect(0).center());
    QTRY_COMPARE(tabs->tabTextColor(0), hot);
    QVERIFY(tabs->tabTextColor(1) != hot);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(tabs, &leave);
    QVERIFY(tabs->tabTextColor(0) != hot);
    QCOMPARE(control<QTabWidget>("PageControl1")->currentIndex(), 0);
  }

  void secondTabShowsTheProgramText() {
    auto* pages = control<QTabWidget>("PageControl1");
    pages->setCurrentIndex(1);
    QVERIFY(control("Memo2")->isVisible());
    QCOMPARE(control<QPlainTextEdit>("Memo2")->document()->blockCount(), 9);
  }
};

int main(int argc, char** argv) {
  Application application(argc, argv);
  WindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "window_test.moc"
