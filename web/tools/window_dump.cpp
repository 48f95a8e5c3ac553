// Build-time tool: what the page takes from the window itself, drawn by the
// window's own code on the offscreen platform.
//
//   window_dump pictures DIR   the three buttons as PNG, enabled and disabled
//                              (DIR/SpeedButton1.png, DIR/SpeedButton1-disabled.png ...)
//   window_dump geometry FILE  every named control's rectangle in the window,
//                              each tab's, the controls' tooltips and the fonts'
//                              stand-ins, as JSON
//   window_dump colours FILE   the roles' and the lines' looks and the style's
//                              colours the controls use, as JSON
//   window_dump lessons MASSES FILE
//                              for each line of MASSES a whole lesson (Stop, Start
//                              and four Next, the line typed as the mass, with the
//                              comma as the separator; m and F stay from the
//                              lesson before, as Stop leaves them): what the window then
//                              shows in its cells and screen, and the error
//                              boxes' messages, as JSON
#include <cstdio>
#include <string_view>

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QFontDatabase>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextStream>
#include <QPixmap>
#include <QTabBar>
#include <QTabWidget>

#include "form1.h"
#include "guard.h"
#include "lesson.h"
#include "numbers.h"
#include "look.h"
#include "shell.h"
#include "widgets.h"

namespace {
QJsonObject Rect(const QRect& r) { return {{"x", r.x()}, {"y", r.y()}, {"width", r.width()}, {"height", r.height()}}; }

// The button as the window paints it: its picture with the key colour
// transparent, greyed by the style when disabled.
bool WritePictures(TForm1& form, const QString& dir) {
  QDir().mkpath(dir);
  for (const char* name : {"SpeedButton1", "SpeedButton2", "SpeedButton3"}) {
    auto* button = form.findChild<QAbstractButton*>(QLatin1String(name));
    if (!button) return false;
    for (const bool enabled : {true, false}) {
      button->setEnabled(enabled);
      QPixmap picture(button->size());
      picture.fill(Qt::transparent);
      button->render(&picture, {}, {}, QWidget::DrawChildren);
      const QString file = dir + u'/' + QLatin1String(name) + QLatin1String(enabled ? "" : "-disabled") + QLatin1String(".png");
      if (!picture.save(file, "PNG")) return false;
    }
  }
  return true;
}

// Rectangles in the window's client area, each tab's page shown in turn so
// that the labels have sized themselves to their captions.
bool WriteGeometry(TForm1& form, const QString& file) {
  QJsonObject controls, toolTips;
  auto* tabs = form.findChild<QTabWidget*>(QStringLiteral("PageControl1"));
  if (!tabs) return false;
  for (int page = tabs->count() - 1; page >= 0; --page) {
    tabs->setCurrentIndex(page);
    QApplication::processEvents();
    for (QWidget* widget : tabs->widget(page)->findChildren<QWidget*>()) {
      if (widget->objectName().isEmpty() || widget->objectName().startsWith(u"qt_")) continue;
      controls[widget->objectName()] = Rect(QRect(widget->mapTo(&form, QPoint()), widget->size()));
      if (!widget->toolTip().isEmpty()) toolTips[widget->objectName()] = widget->toolTip();
    }
    controls[tabs->widget(page)->objectName()] = Rect(QRect(tabs->widget(page)->mapTo(&form, QPoint()), tabs->widget(page)->size()));
  }
  controls[tabs->objectName()] = Rect(tabs->geometry());
  QJsonArray tabRects;
  for (int i = 0; i < tabs->count(); ++i)
    tabRects.append(Rect(QRect(tabs->tabBar()->mapTo(&form, tabs->tabBar()->tabRect(i).topLeft()),
                               tabs->tabBar()->tabRect(i).size())));
  // The fonts the form names and what stands in for them, spelt as the
  // font database spells them (Qt keeps substitutions in lower case).
  QJsonObject fonts;
  const QStringList installed = QFontDatabase::families();
  const auto spelt = [&installed](const QString& family) {
    for (const QString& name : installed)
      if (name.compare(family, Qt::CaseInsensitive) == 0) return name;
    return family;
  };
  for (const QString& family : QFont::substitutions()) fonts[family] = spelt(QFont::substitute(family));
  const QJsonObject all{{"window", Rect(QRect(QPoint(), form.size()))}, {"controls", controls}, {"tabs", tabRects},
                        {"toolTips", toolTips}, {"fontSubstitutes", fonts}};
  QFile out(file);
  return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(all).toJson()) > 0;
}
QString Hex(const QColor& colour) { return colour.name(QColor::HexRgb); }

QJsonObject LookJson(const Look& look) { return {{"colour", Hex(look.color)}, {"description", look.description}}; }

// The looks as look.cpp chooses them, and the colours of the style in use
// that the controls are painted in.
bool WriteColours(TForm1& form, const QString& file) {
  const auto* cell = form.findChild<QWidget*>(QStringLiteral("Edit1"));
  const auto* memo = form.findChild<QWidget*>(QStringLiteral("Memo1"));
  if (!cell || !memo) return false;
  const QPalette style = QApplication::palette();
  QJsonObject palette;
  const struct {
    const char* name;
    QPalette::ColorRole role;
  } roles[] = {{"window", QPalette::Window}, {"windowText", QPalette::WindowText}, {"base", QPalette::Base},
               {"text", QPalette::Text},     {"button", QPalette::Button},         {"buttonText", QPalette::ButtonText},
               {"light", QPalette::Light},   {"midlight", QPalette::Midlight},     {"mid", QPalette::Mid},
               {"dark", QPalette::Dark},     {"shadow", QPalette::Shadow},         {"highlight", QPalette::Highlight},
               {"highlightedText", QPalette::HighlightedText}};
  for (const auto& role : roles) palette[QLatin1String(role.name)] = Hex(style.color(QPalette::Active, role.role));
  palette["cellText"] = Hex(cell->palette().color(QPalette::Text));
  palette["screenText"] = Hex(memo->palette().color(QPalette::Text));
  palette["screenBase"] = Hex(memo->palette().color(QPalette::Base));
  const QJsonObject cells{{"Rest", LookJson(CellLook(Role::Rest))},
                          {"Written", LookJson(CellLook(Role::Written))},
                          {"Read", LookJson(CellLook(Role::Read))},
                          {"Operand", LookJson(CellLook(Role::Operand))}};
  const QJsonObject lines{{"lit", LookJson(LineLook(true))}, {"unlit", LookJson(LineLook(false))}};
  const QJsonObject all{{"palette", palette}, {"cells", cells}, {"lines", lines}};
  QFile out(file);
  return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(all).toJson()) > 0;
}
// Each lesson made on the engine as the handlers make it, its errors
// reported as the shell reports them, then shown by a window of its own.
bool WriteLessons(const QString& massesFile, const QString& file) {
  QFile masses(massesFile);
  if (!masses.open(QIODevice::ReadOnly | QIODevice::Text)) return false;
  SetDecimalMark(u',');
  QJsonArray errors;
  SetErrorReporter([&errors](const QString& message) { errors.append(WithFinalPeriod(message)); });
  QJsonArray lessons;
  QTextStream in(&masses);
  while (!in.atEnd()) {
    const QString mass = in.readLine();
    errors = QJsonArray();
    RunGuarded([] { TheLesson.Stop(); });
    RunGuarded([] { TheLesson.Start(); });
    for (int step = 0; step < 4; ++step)
      RunGuarded([&mass] {
        TheLesson.Next([&mass](const std::string&, const std::string&, const std::string&) { return mass.toStdString(); });
      });
    const TForm1 form;
    QJsonArray cells, screen;
    for (const char* name : {"Edit1", "Edit2", "Edit3"}) {
      const auto* cell = form.findChild<QLineEdit*>(QLatin1String(name));
      if (!cell) return false;
      cells.append(QJsonObject{{"text", cell->text()}, {"colour", Color(cell).name(QColor::HexRgb)}});
    }
    const auto* memo = form.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    if (!memo) return false;
    const QString shown = memo->toPlainText();
    for (const QString& line : shown.isEmpty() ? QStringList() : shown.split(u'\n')) screen.append(line);
    lessons.append(QJsonObject{{"mass", mass}, {"cells", cells}, {"screen", screen}, {"errors", errors}});
  }
  QFile out(file);
  return out.open(QIODevice::WriteOnly) && out.write(QJsonDocument(lessons).toJson()) > 0;
}
}  // namespace

int main(int argc, char** argv) {
  const std::string_view mode = argc >= 3 ? argv[1] : "";
  if (!(argc == 3 && (mode == "pictures" || mode == "geometry" || mode == "colours")) &&
      !(argc == 4 && mode == "lessons")) {
    std::fputs("usage: window_dump pictures DIR | geometry FILE.json | colours FILE.json | lessons MASSES FILE.json\n",
               stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  Application application(argc, argv);
  const QString target = QString::fromLocal8Bit(argv[2]);
  if (mode == "lessons") {
    if (WriteLessons(target, QString::fromLocal8Bit(argv[3]))) return 0;
    std::fprintf(stderr, "window_dump: cannot read %s or write %s\n", argv[2], argv[3]);
    return 1;
  }
  TForm1 form;
  form.show();
  QApplication::processEvents();
  const bool written = mode == "pictures"   ? WritePictures(form, target)
                       : mode == "geometry" ? WriteGeometry(form, target)
                                            : WriteColours(form, target);
  if (!written) {
    std::fprintf(stderr, "window_dump: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
