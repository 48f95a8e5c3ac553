// The worksheet made from the command line, as a teacher makes it: the
// program run with --worksheet and no display, its PDF read back as text
// (pdftotext) and as a picture (pdftoppm).
#include <QColor>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {
struct Run {
  int exitCode = -1;
  QString errors;
};

// The program with `arguments`, the regional settings of `locale` and no
// display, in the working folder `folder` when given; `platform`, when
// given, in QT_QPA_PLATFORM; run by `wrapper`'s command line where one is given.
Run Gravity(const QStringList& arguments, const QString& locale, const QString& folder = {},
            const QString& platform = {}, const QStringList& wrapper = {}) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"LC_ALL", "LC_NUMERIC", "LANG", "LANGUAGE", "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
    env.remove(QString::fromLatin1(name));
  env.insert(QStringLiteral("LC_ALL"), locale);
  if (!platform.isEmpty()) env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
  QProcess child;
  child.setProcessEnvironment(env);
  if (!folder.isEmpty()) child.setWorkingDirectory(folder);
  if (wrapper.isEmpty()) child.start(QStringLiteral(GRAVITY_BIN), arguments);
  else child.start(wrapper.first(), wrapper.mid(1) + QStringList{QStringLiteral(GRAVITY_BIN)} + arguments);
  if (!child.waitForFinished(60000)) return {};
  return {child.exitCode(), QString::fromLocal8Bit(child.readAllStandardError())};
}

QByteArray Tool(const char* program, const QStringList& arguments) {
  QProcess tool;
  tool.start(QString::fromLocal8Bit(program), arguments);
  if (!tool.waitForFinished(60000) || tool.exitCode() != 0) return {};
  return tool.readAllStandardOutput();
}

int Pixels(const QImage& page, QColor color) {
  int count = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x) count += page.pixelColor(x, y) == color;
  return count;
}
}  // namespace

class WorksheetTest : public QObject {
  Q_OBJECT

  QTemporaryDir dir_;

 private slots:
  // Filled in for the mass (the teacher's key) or with the values empty
  // (homework); the numbers the lesson's own, in the user's separator.
  void fromTheCommandLine_data() {
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("holds");
    QTest::addColumn<QStringList>("lacks");
    QTest::addColumn<bool>("coloured");
    const QStringList always{"Робочий аркуш", "Завдання: знайти силу F", "ReadLn(m);", "WriteLn('Сила тяжіння: ',F:0:4);",
                             "Трасувальна таблиця", "Програму завершено"};
    QTest::newRow("key, comma") << QStringList{"--mass", "10"} << "uk_UA.UTF-8"
                                << always + QStringList{"Ключ для вчителя", "m = 10", "98,1", "9,81", "Введіть масу: 10",
                                                            "Колір клітинки: запис читання"}
                                << QStringList{"98.1", "Домашнє завдання"} << true;
    QTest::newRow("key, point") << QStringList{"--mass", "2.5"} << "en_US.UTF-8"
                                << always + QStringList{"m = 2.5", "24.525", "Введіть масу: 2.5"}
                                << QStringList{"24,525"} << true;
    QTest::newRow("key, the mass of 10 unless given") << QStringList{} << "uk_UA.UTF-8"
                                                      << always + QStringList{"m = 10", "98,1"} << QStringList{} << true;
    QTest::newRow("homework") << QStringList{"--mass", "10", "--blank"} << "uk_UA.UTF-8"
                              << always + QStringList{"Домашнє завдання", "m = 10"}
                              << QStringList{"98,1", "9,81", "Введіть масу: 10", "Ключ для вчителя", "Колір клітинки"} << false;
    QTest::newRow("a failed input keeps its row") << QStringList{"--mass", "abc"} << "uk_UA.UTF-8"
                                                  << always + QStringList{"Помилка: 'abc' is not a valid floating point value"}
                                                  << QStringList{"m = abc"} << true;
    // The task names the mass the run read, or none: homework for a mass the key never used could not match it.
    QTest::newRow("homework, a mass the lesson rejects") << QStringList{"--mass", "2.5", "--blank"} << "uk_UA.UTF-8"
                                                         << always + QStringList{"Домашнє завдання"}
                                                         << QStringList{"m = 2.5", "m ="} << false;
    QTest::newRow("key, more decimals than the cell shows") << QStringList{"--mass", "1,23456"} << "uk_UA.UTF-8"
                                                            << always + QStringList{"m = 1,23456", "1,235", "12,11103"}
                                                            << QStringList{"m = 1,235"} << true;
    QTest::newRow("the product overflows") << QStringList{"--mass", "1,7976931348623157E308"} << "uk_UA.UTF-8"
                                           << always + QStringList{"1,79769313486232E308", "Помилка: Floating point overflow"}
                                           << QStringList{} << true;
  }
  void fromTheCommandLine() {
    QFETCH(QStringList, options);
    QFETCH(QString, locale);
    QFETCH(QStringList, holds);
    QFETCH(QStringList, lacks);
    QFETCH(bool, coloured);
    const QString pdf = dir_.filePath(QString::fromLatin1(QTest::currentDataTag()).replace(u' ', u'_') + ".pdf");
    const Run run = Gravity(QStringList{"--worksheet", pdf} + options, locale);
    QVERIFY2(run.exitCode == 0, qPrintable(run.errors));

    // A cell's words, and a long number, may wrap onto its next line.
    const auto unbroken = [](QString words) { return words.remove(QRegularExpression(QStringLiteral("\\s"))); };
    const QString text = unbroken(QString::fromUtf8(Tool(PDFTOTEXT, {pdf, QStringLiteral("-")})));
    QVERIFY(!text.isEmpty());
    for (const QString& words : holds) QVERIFY2(text.contains(unbroken(words)), qPrintable(words + " in\n" + text));
    for (const QString& words : lacks) QVERIFY2(!text.contains(unbroken(words)), qPrintable(words + " in\n" + text));

    // One A4 page at 50 dpi, the values on their cells' colours, or none.
    const QString picture = dir_.filePath(QStringLiteral("page"));
    Tool(PDFTOPPM, {QStringLiteral("-r"), QStringLiteral("50"), QStringLiteral("-png"), QStringLiteral("-singlefile"),
                    pdf, picture});
    const QImage page(picture + ".png");
    QCOMPARE(page.size(), QSize(414, 585));
    QVERIFY(!QFile::exists(dir_.filePath(QStringLiteral("page-2.png"))));
    for (const QColor colour : {QColor(255, 255, 0), QColor(255, 170, 127)})
      QVERIFY2((Pixels(page, colour) > 50) == coloured, qPrintable(colour.name()));
  }

  // No display is needed, whichever platform the environment names, as in a
  // session over ssh; one the command line names is the user's own choice.
  void withoutADisplay_data() {
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QStringList>("options");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("X11 named") << "xcb" << QStringList{} << 0;
    QTest::newRow("Wayland named") << "wayland" << QStringList{} << 0;
    QTest::newRow("a fallback list") << "wayland;xcb" << QStringList{} << 0;
    QTest::newRow("offscreen named") << "offscreen" << QStringList{} << 0;
    QTest::newRow("X11 on the command line") << "" << QStringList{"-platform", "xcb"} << 1;
  }
  void withoutADisplay() {
    QFETCH(QString, platform);
    QFETCH(QStringList, options);
    QFETCH(int, exitCode);
    QTemporaryDir folder;
    const QString pdf = QDir(folder.path()).filePath(QStringLiteral("sheet.pdf"));
    const Run run = Gravity(QStringList{"--worksheet", pdf} + options, "uk_UA.UTF-8", {}, platform);
    QVERIFY2(run.exitCode == exitCode, qPrintable(QString::number(run.exitCode) + ": " + run.errors));
    QCOMPARE(QFile::exists(pdf), exitCode == 0);
    if (exitCode)
      QVERIFY2(run.errors.startsWith(QStringLiteral("gravity: -platform names a platform that needs a display")),
               qPrintable(run.errors));
  }

  // What cannot be written, or is not asked for whole, says why, fails the
  // command and leaves no file: a forgotten value is not the next option. A
  // write refused midway fails it too, and leaves what was written.
  void failures_data() {
    QTest::addColumn<QStringList>("wrapper");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("words");
    QTest::addColumn<QStringList>("left");
    const QString cannot = QStringLiteral("Не вдалося записати файл");
    QTest::newRow("no such folder") << QStringList() << QStringList{"--worksheet", "no/such/folder/sheet.pdf"} << 1
                                    << cannot << QStringList();
    QTest::newRow("a full disk") << QStringList() << QStringList{"--worksheet", "/dev/full"} << 1 << cannot
                                 << QStringList();
    // strace refuses the file's first write only; the later ones and the final flush go through.
    QTest::newRow("the disk full for one write")
        << QStringList{"strace", "-f", "-o", "/dev/null", "-P", "{folder}/sheet.pdf", "-e", "trace=write",
                       "-e", "inject=write:error=ENOSPC:when=1", "--"}
        << QStringList{"--worksheet", "{folder}/sheet.pdf"} << 1 << cannot << QStringList{"sheet.pdf"};
    QTest::newRow("no file name") << QStringList() << QStringList{"--worksheet"} << 2 << "--worksheet" << QStringList();
    QTest::newRow("an option for the file name") << QStringList() << QStringList{"--worksheet", "--blank"} << 2
                                                 << "--worksheet" << QStringList();
    QTest::newRow("the mass's option for the file name") << QStringList() << QStringList{"--worksheet", "--mass", "10"}
                                                         << 2 << "--worksheet" << QStringList();
    QTest::newRow("no mass") << QStringList() << QStringList{"--worksheet", "sheet.pdf", "--mass"} << 2 << "--mass"
                             << QStringList();
    QTest::newRow("an option for the mass") << QStringList() << QStringList{"--worksheet", "sheet.pdf", "--mass", "--blank"}
                                            << 2 << "--mass" << QStringList();
  }
  void failures() {
    QFETCH(QStringList, wrapper);
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, words);
    QFETCH(QStringList, left);
    QTemporaryDir folder;
    for (QStringList* words : {&wrapper, &arguments}) words->replaceInStrings(QStringLiteral("{folder}"), folder.path());
    if (!wrapper.isEmpty()) {
      const QString tool = QStandardPaths::findExecutable(wrapper.first());
      if (tool.isEmpty() || QProcess::execute(tool, {"-o", "/dev/null", "true"}) != 0)
        QSKIP("strace is not installed, or may not trace here");
      wrapper.first() = tool;
    }
    const Run run = Gravity(arguments, "uk_UA.UTF-8", folder.path(), {}, wrapper);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.errors.contains(words), qPrintable(run.errors));
    QCOMPARE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), left);
  }
};

QTEST_GUILESS_MAIN(WorksheetTest)
#include "worksheet_test.moc"
