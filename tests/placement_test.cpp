// Where the window opens: at 192, 114 where all of it fits on its screen,
// else moved as little as needed to be all in view; and the trace table's
// window beside it where there is room, else clear of what the lesson shows
// of a step. Screens and scales are fixed at start-up, so each case runs in
// a child process of this test on offscreen screens of its own.
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <cstdlib>

#include "form1.h"
#include "placement.h"
#include "shell.h"
#include "trace.h"
#include "tracetable.h"

namespace {
constexpr char kChildMode[] = "PLACEMENT_TEST_CHILD";
constexpr char kChildTrace[] = "PLACEMENT_TEST_TRACE";
constexpr char kChildCaption[] = "PLACEMENT_TEST_CAPTION";
// What the lesson shows of a step and its buttons, which the table is to leave in view.
const char* const kKeptClear[] = {"SpeedButton1", "SpeedButton2", "SpeedButton3", "Label11", "Label12",
                                  "Label14",      "Label16",      "Edit1",        "Edit2",   "Edit3"};

QString Text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect RectFrom(const QString& text) {
  const QStringList parts = text.split(QRegularExpression(QStringLiteral("[, x]")));
  if (parts.size() != 4) return {};
  return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

// The child: the window as the program shows it, with the table when asked
// (as --trace opens it), and where they ended up.
int ShowWindow(int argc, char** argv) {
  Application application(argc, argv);
  TheTraceView.open = std::getenv(kChildTrace) != nullptr;
  TForm1 form;
  form.show();
  // Where it first appears, before the platform has reported anything back.
  std::printf("shown\t%s\n", qPrintable(Text(form.frameGeometry())));
  if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowActive(&form)) return 1;
  std::printf("frame\t%s\navailable\t%s\n", qPrintable(Text(form.frameGeometry())),
              qPrintable(Text(form.screen()->availableGeometry())));
  if (!TheTraceView.open) return 0;
  auto* table = form.findChild<TraceTable*>();
  if (!table || !QTest::qWaitForWindowExposed(table)) return 1;
  // The strip switched on with the table open: the lesson grows under it.
  if (std::getenv(kChildCaption)) {
    std::printf("before\t%s\n", qPrintable(Text(table->frameGeometry())));
    form.Switch(Command::Caption);
    QTest::qWait(50);
    const QWidget* strip = form.findChild<QWidget*>(QStringLiteral("CaptionStrip"));
    if (!strip || strip->isHidden()) return 1;
    std::printf("frame\t%s\nCaptionStrip\t%s\n", qPrintable(Text(form.frameGeometry())),
                qPrintable(Text(QRect(strip->mapToGlobal(QPoint()), strip->size()))));
  }
  std::printf("table\t%s\n", qPrintable(Text(table->frameGeometry())));
  for (const char* name : kKeptClear) {
    const QWidget* part = form.findChild<QWidget*>(QString::fromLatin1(name));
    std::printf("%s\t%s\n", name, qPrintable(Text(QRect(part->mapToGlobal(QPoint()), part->size()))));
  }
  return 0;
}

struct Screen {
  QRect geometry;
  int dpi;
};
using Screens = QList<Screen>;
}  // namespace

Q_DECLARE_METATYPE(Screens)
Q_DECLARE_METATYPE(QList<QRect>)

class PlacementTest : public QObject {
  Q_OBJECT

 private slots:
  // Per axis: kept where it fits, else pushed in to the far edge, and where
  // it is larger than the area its top left corner shows.
  void placeWithin_data() {
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QPoint>("placed");
    const QRect area(0, 0, 1000, 600);
    QTest::newRow("fits") << QRect(192, 114, 804, 486) << area << QPoint(192, 114);
    QTest::newRow("touches the far edges") << QRect(196, 114, 804, 486) << area << QPoint(196, 114);
    QTest::newRow("one pixel over the right") << QRect(197, 114, 804, 486) << area << QPoint(196, 114);
    QTest::newRow("over the bottom") << QRect(192, 114, 804, 500) << area << QPoint(192, 100);
    QTest::newRow("left of the area") << QRect(-5, 114, 804, 486) << area << QPoint(0, 114);
    QTest::newRow("above the area") << QRect(192, -30, 804, 486) << area << QPoint(192, 0);
    QTest::newRow("larger than the area") << QRect(192, 114, 1200, 700) << area << QPoint(0, 0);
    QTest::newRow("wider only") << QRect(192, 114, 1200, 400) << area << QPoint(0, 114);
    QTest::newRow("area beside another screen")
        << QRect(192, 114, 804, 498) << QRect(1366, 40, 1024, 560) << QPoint(1366, 102);
  }
  void placeWithin() {
    QFETCH(QRect, frame);
    QFETCH(QRect, area);
    QFETCH(QPoint, placed);
    QCOMPARE(PlaceWithin(frame, area), placed);
  }

  // The table's window: beside the lesson, right rather than left, at its
  // size where there is room; else over the lesson, clear of what is to
  // stay in view, and no larger than covering more of the lesson allows.
  void placeBeside_data() {
    QTest::addColumn<QRect>("lesson");
    QTest::addColumn<QList<QRect>>("clear");
    QTest::addColumn<QRect>("area");
    QTest::addColumn<QRect>("placed");
    const QSize preferred(500, 400), least(300, 200);
    QTest::newRow("room on the right") << QRect(100, 100, 800, 500) << QList<QRect>{} << QRect(0, 0, 1600, 900)
                                       << QRect(QPoint(900, 100), preferred);
    QTest::newRow("room on the left only")
        << QRect(700, 100, 800, 500) << QList<QRect>{} << QRect(0, 0, 1600, 900) << QRect(QPoint(200, 100), preferred);
    QTest::newRow("narrower beside rather than over the lesson")
        << QRect(100, 100, 800, 500) << QList<QRect>{} << QRect(0, 0, 1300, 900) << QRect(900, 100, 400, 400);
    QTest::newRow("beside, up from the bottom")
        << QRect(100, 600, 800, 300) << QList<QRect>{} << QRect(0, 0, 1600, 900) << QRect(QPoint(900, 500), preferred);
    QTest::newRow("on another screen's area")
        << QRect(1500, 140, 800, 500) << QList<QRect>{} << QRect(1366, 40, 1500, 900) << QRect(2300, 140, 500, 400);
    // Title bar, lit lines, buttons, cells: the one corner clear of them is
    // the lower right, and there the least size, as more would cover the lesson.
    const QList<QRect> parts{{100, 100, 800, 20}, {150, 300, 350, 150}, {150, 650, 300, 40}, {500, 150, 350, 100}};
    QTest::newRow("no room beside: over the lesson, clear of its parts")
        << QRect(100, 100, 800, 620) << parts << QRect(0, 0, 1000, 800) << QRect(QPoint(700, 600), least);
    // Narrower, the lesson leaves a slice of room at the right: the window
    // grows up where less than half of what it gains covers the lesson.
    QTest::newRow("no room beside: grown where it covers little more")
        << QRect(100, 100, 720, 650) << QList<QRect>{{100, 100, 720, 20}, {150, 300, 350, 150}} << QRect(0, 0, 1000, 800)
        << QRect(700, 400, 300, 400);
    QTest::newRow("below rather than over the lesson")
        << QRect(100, 100, 800, 500) << parts.mid(0, 2) << QRect(0, 0, 1000, 800) << QRect(500, 600, 500, 200);
    QTest::newRow("nothing clear: the least of it covered")
        << QRect(0, 0, 500, 400) << QList<QRect>{{0, 0, 500, 250}} << QRect(0, 0, 500, 400)
        << QRect(QPoint(200, 200), least);
    QTest::newRow("area smaller than the least size")
        << QRect(0, 0, 250, 150) << QList<QRect>{} << QRect(0, 0, 250, 150) << QRect(0, 0, 250, 150);
  }
  void placeBeside() {
    QFETCH(QRect, lesson);
    QFETCH(QList<QRect>, clear);
    QFETCH(QRect, area);
    QFETCH(QRect, placed);
    QCOMPARE(PlaceBeside(lesson, clear, QSize(500, 400), QSize(300, 200), area), placed);
  }

  // The window on the screens of each case: always all of it on its screen;
  // at 192, 114 wherever it fits there. The offscreen frame is 2 pixels wide.
  // With the table open, the table is all on the screen too, and beside the
  // lesson or clear of its parts where the case says so.
  void opensOnScreen_data() {
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QString>("scale");  // QT_SCALE_FACTOR, the projector start's
    QTest::addColumn<QPoint>("placed");
    QTest::addColumn<QString>("table");  // none, beside, clear (of the lesson's parts) or anywhere
    const auto at = [](int width, int height, int dpi = 96) { return Screen{{0, 0, width, height}, dpi}; };
    QTest::newRow("96 DPI, large screen") << Screens{at(1920, 1080)} << "" << QPoint(192, 114) << "none";
    QTest::newRow("96 DPI, just large enough") << Screens{at(996, 612)} << "" << QPoint(192, 114) << "none";
    QTest::newRow("96 DPI, a pixel short each way") << Screens{at(995, 611)} << "" << QPoint(191, 113) << "none";
    // Windows at 125 %: 1093 x 614 of the window's pixels.
    QTest::newRow("1366x768 at 125 %") << Screens{at(1366, 768, 120)} << "" << QPoint(192, 114) << "none";
    // 911 x 512, and the frame's 2 pixels are 1 of the window's: 802 x 496.
    QTest::newRow("projector, 1366x768") << Screens{at(1366, 768)} << "1.5" << QPoint(109, 16) << "none";
    QTest::newRow("projector, 1920x1080") << Screens{at(1920, 1080)} << "1.5" << QPoint(192, 114) << "none";
    // 1.875 times: 729 x 410, smaller than the window.
    QTest::newRow("projector, 1366x768 at 125 %") << Screens{at(1366, 768, 120)} << "1.5" << QPoint(0, 0) << "none";
    // The primary screen's area, not the desktop's.
    QTest::newRow("small screen beside a large one")
        << Screens{at(1024, 600), Screen{{1024, 0, 1920, 1080}, 96}} << "" << QPoint(192, 102) << "none";
    QTest::newRow("table, large screen") << Screens{at(1920, 1080)} << "" << QPoint(192, 114) << "beside";
    QTest::newRow("table, 1366x768") << Screens{at(1366, 768)} << "" << QPoint(192, 114) << "clear";
    QTest::newRow("table, 1024x768") << Screens{at(1024, 768)} << "" << QPoint(192, 114) << "clear";
    QTest::newRow("table, 1366x768 at 125 %") << Screens{at(1366, 768, 120)} << "" << QPoint(192, 114) << "clear";
    QTest::newRow("table, projector, 1920x1080") << Screens{at(1920, 1080)} << "1.5" << QPoint(192, 114) << "clear";
    // The lesson fills the screen: nothing of it can stay clear.
    QTest::newRow("table, projector, 1366x768") << Screens{at(1366, 768)} << "1.5" << QPoint(109, 16) << "anywhere";
    // The caption strip switched on once the table is open: the lesson grows
    // under the table, which moves only if it now hides what was in view.
    QTest::newRow("strip under the table, large screen")
        << Screens{at(1920, 1080)} << "" << QPoint(192, 114) << "beside+caption";
    QTest::newRow("strip under the table, 1366x768") << Screens{at(1366, 768)} << "" << QPoint(192, 114) << "clear+caption";
    QTest::newRow("strip under the table, 1024x768") << Screens{at(1024, 768)} << "" << QPoint(192, 114) << "clear+caption";
    QTest::newRow("strip under the table, projector, 1920x1080")
        << Screens{at(1920, 1080)} << "1.5" << QPoint(192, 114) << "clear+caption";
    // Already over the lesson, the table stays where it is.
    QTest::newRow("strip under the table, projector, 1366x768")
        << Screens{at(1366, 768)} << "1.5" << QPoint(109, 0) << "anywhere+caption";
  }
  void opensOnScreen() {
    QFETCH(Screens, screens);
    QFETCH(QString, scale);
    QFETCH(QPoint, placed);
    QFETCH(QString, table);
    const bool caption = table.endsWith(QStringLiteral("+caption"));
    if (caption) table.chop(8);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QJsonArray list;
    for (qsizetype i = 0; i < screens.size(); ++i) {
      const Screen& s = screens[i];
      list.append(QJsonObject{{"name", QStringLiteral("screen%1").arg(i)},
                              {"x", s.geometry.x()},
                              {"y", s.geometry.y()},
                              {"width", s.geometry.width()},
                              {"height", s.geometry.height()},
                              {"logicalDpi", s.dpi},
                              {"logicalBaseDpi", 96},
                              {"dpr", 1.0}});
    }
    QFile config(dir.filePath(QStringLiteral("screens.json")));
    QVERIFY(config.open(QIODevice::WriteOnly));
    config.write(QJsonDocument(QJsonObject{{"screens", list}}).toJson());
    config.close();

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    if (!scale.isEmpty()) env.insert(QStringLiteral("QT_SCALE_FACTOR"), scale);
    env.insert(QString::fromLatin1(kChildMode), QStringLiteral("1"));
    if (table != "none") env.insert(QString::fromLatin1(kChildTrace), QStringLiteral("1"));
    if (caption) env.insert(QString::fromLatin1(kChildCaption), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(env);
    // A path without a drive letter, whose colon would end the option.
    child.setWorkingDirectory(dir.path());
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("-platform"), QStringLiteral("offscreen:configfile=screens.json")});
    if (!child.waitForStarted(30000) && qEnvironmentVariableIsSet("GRAVITY_TEST_EMULATED"))
      QSKIP("Under qemu-user the test cannot start a child process; the placement is checked natively");
    QVERIFY(child.waitForFinished(60000));
    QVERIFY2(child.exitCode() == 0, child.readAllStandardError().constData());
    QMap<QString, QRect> found;
    for (const QString& line : QString::fromUtf8(child.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
      found.insert(line.section(u'\t', 0, 0), RectFrom(line.section(u'\t', 1).trimmed()));
    const QRect frame = found.value(QStringLiteral("frame"));
    const QRect available = found.value(QStringLiteral("available"));
    QVERIFY2(!frame.isEmpty() && !available.isEmpty(), "the child printed no geometry");

    const bool fits = frame.width() <= available.width() && frame.height() <= available.height();
    if (fits)
      QVERIFY2(available.contains(frame),
               qPrintable(QStringLiteral("frame %1 outside %2").arg(Text(frame), Text(available))));
    QCOMPARE(frame.topLeft(), placed);
    // Placed before it appears, not moved there later; the strip grows it only afterwards.
    if (!caption) QCOMPARE(found.value(QStringLiteral("shown")).topLeft(), placed);
    if (table == "none") return;

    const QRect traced = found.value(QStringLiteral("table"));
    QVERIFY2(available.contains(traced),
             qPrintable(QStringLiteral("table %1 outside %2").arg(Text(traced), Text(available))));
    if (table == "beside")
      QVERIFY2(traced.left() > frame.right(),
               qPrintable(QStringLiteral("table %1 not right of %2").arg(Text(traced), Text(frame))));
    if (caption) {
      const QRect strip = found.value(QStringLiteral("CaptionStrip"));
      QVERIFY2(frame.contains(strip), qPrintable(QStringLiteral("strip %1 outside the frame %2").arg(Text(strip), Text(frame))));
      if (table == "anywhere") QCOMPARE(traced, found.value(QStringLiteral("before")));
    }
    if (table != "clear") return;
    QStringList kept{std::begin(kKeptClear), std::end(kKeptClear)};
    if (caption) kept << QStringLiteral("CaptionStrip");
    for (const QString& name : kept) {
      const QRect part = found.value(name);
      QVERIFY2(!part.isEmpty() && !traced.intersects(part),
               qPrintable(QStringLiteral("table %1 covers %2 %3").arg(Text(traced), name, Text(part))));
    }
  }
};

int main(int argc, char** argv) {
  if (std::getenv(kChildMode)) return ShowWindow(argc, argv);
  Application application(argc, argv);
  PlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "placement_test.moc"
