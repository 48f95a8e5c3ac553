// Where the window opens: at 192, 114 where all of it fits on its screen,
// else moved as little as needed to be all in view. Screens and scales are
// fixed at start-up, so each case runs in a child process of this test on
// offscreen screens of its own.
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
#include "shell.h"

namespace {
constexpr char kChildMode[] = "PLACEMENT_TEST_CHILD";

QString Text(const QRect& r) { return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()); }

QRect RectFrom(const QString& text) {
  const QStringList parts = text.split(QRegularExpression(QStringLiteral("[, x]")));
  if (parts.size() != 4) return {};
  return {parts[0].toInt(), parts[1].toInt(), parts[2].toInt(), parts[3].toInt()};
}

// The child: the window as the program shows it, and where it ended up.
int ShowWindow(int argc, char** argv) {
  Application application(argc, argv);
  TForm1 form;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) return 1;
  std::printf("frame\t%s\navailable\t%s\n", qPrintable(Text(form.frameGeometry())),
              qPrintable(Text(form.screen()->availableGeometry())));
  return 0;
}

struct Screen {
  QRect geometry;
  int dpi;
};
using Screens = QList<Screen>;
}  // namespace

Q_DECLARE_METATYPE(Screens)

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

  // The window on the screens of each case: always all of it on its screen;
  // at 192, 114 wherever it fits there. The offscreen frame is 2 pixels wide.
  void opensOnScreen_data() {
    QTest::addColumn<Screens>("screens");
    QTest::addColumn<QString>("scale");  // QT_SCALE_FACTOR, the projector start's
    QTest::addColumn<QPoint>("placed");
    const auto at = [](int width, int height, int dpi = 96) { return Screen{{0, 0, width, height}, dpi}; };
    QTest::newRow("96 DPI, large screen") << Screens{at(1920, 1080)} << "" << QPoint(192, 114);
    QTest::newRow("96 DPI, just large enough") << Screens{at(996, 612)} << "" << QPoint(192, 114);
    QTest::newRow("96 DPI, a pixel short each way") << Screens{at(995, 611)} << "" << QPoint(191, 113);
    // Windows at 125 %: 1093 x 614 of the window's pixels.
    QTest::newRow("1366x768 at 125 %") << Screens{at(1366, 768, 120)} << "" << QPoint(192, 114);
    // 911 x 512, and the frame's 2 pixels are 1 of the window's: 802 x 496.
    QTest::newRow("projector, 1366x768") << Screens{at(1366, 768)} << "1.5" << QPoint(109, 16);
    QTest::newRow("projector, 1920x1080") << Screens{at(1920, 1080)} << "1.5" << QPoint(192, 114);
    // 1.875 times: 729 x 410, smaller than the window.
    QTest::newRow("projector, 1366x768 at 125 %") << Screens{at(1366, 768, 120)} << "1.5" << QPoint(0, 0);
    // The primary screen's area, not the desktop's.
    QTest::newRow("small screen beside a large one")
        << Screens{at(1024, 600), Screen{{1024, 0, 1920, 1080}, 96}} << "" << QPoint(192, 102);
  }
  void opensOnScreen() {
    QFETCH(Screens, screens);
    QFETCH(QString, scale);
    QFETCH(QPoint, placed);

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
  }
};

int main(int argc, char** argv) {
  if (std::getenv(kChildMode)) return ShowWindow(argc, argv);
  Application application(argc, argv);
  PlacementTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "placement_test.moc"
