#include "worksheet.h"

#include <QFile>
#include <QFontDatabase>
#include <QPageLayout>
#include <QPdfWriter>
#include <QTextDocument>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "look.h"
#include "numbers.h"
#include "trace.h"
#include "ui_form1.h"

namespace {
QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Html(const QString& text) { return text.toHtmlEscaped().replace(u'\n', QStringLiteral("<br>")); }

QString Td(const QString& html, const QString& attributes = {}) {
  return QStringLiteral("<td%1>%2</td>").arg(attributes.isEmpty() ? QString() : u' ' + attributes, html);
}

// The value of a cell as the lesson's cell shows it: its text on its colour.
QString ValueCell(const Cell& cell, bool blank) {
  if (blank) return Td(QStringLiteral("&nbsp;<br>&nbsp;"));
  return Td(Html(Q(Trimmed(cell.text))), QStringLiteral("bgcolor=\"%1\"").arg(CellLook(cell.role).color.name()));
}

QString Legend() {
  QString legend;
  for (const Role role : {Role::Written, Role::Read}) {
    const Look look = CellLook(role);
    legend += QStringLiteral("<td bgcolor=\"%1\">&nbsp;&nbsp;&nbsp;&nbsp;</td><td>%2&nbsp;&nbsp;</td>")
                  .arg(look.color.name(), look.description);
  }
  return QStringLiteral("<table cellspacing=\"2\" cellpadding=\"2\"><tr><td>Колір клітинки:&nbsp;</td>%1</tr></table>")
      .arg(legend);
}

// The value after an option ("--mass 10"), or a null string when it is not
// given. The next option is no value: with the value forgotten, it would
// name the file ("--worksheet --blank") or be read as the mass.
QString OptionValue(const QStringList& arguments, const QString& name) {
  const qsizetype at = arguments.indexOf(name);
  if (at < 1 || at + 1 >= arguments.size() || arguments[at + 1].startsWith(QStringLiteral("--"))) return {};
  return arguments[at + 1];
}

// Whether the text reads as the value, as the input step reads a mass.
bool ReadsAs(const QString& text, double value) {
  try {
    return StoreDouble(TextToNumber(text.toStdU16String())) == value;
  } catch (const NumberError&) {
    return false;
  }
}

// The fewest digits that read back as the value: plain where the cells
// show a number plainly and they are few, else in the cells' exponent form
// ("1,5E-300").
QString ShortestText(double value) {
  char buffer[512];
  std::string text(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed).ptr);
  if (std::fabs(value) >= 1e18 || text.size() > 24) {
    text.assign(buffer, std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific).ptr);
    const std::size_t e = text.find('e');
    const bool negative = text[e + 1] == '-';
    const std::size_t digits = text.find_first_not_of("+-0", e + 1);
    text = text.substr(0, e) + 'E' + (negative ? "-" : "") + (digits == std::string::npos ? "0" : text.substr(digits));
  }
  return QString::fromLatin1(text).replace(u'.', QChar(DecimalMark()));
}
}  // namespace

QString MassOfTheRun(const Lesson& lesson) {
  const QString shown = Q(Trimmed(lesson.cells[Lesson::M].text));
  if (shown == QStringLiteral("?!")) return {};
  // The cell rounds the mass to three places, and the run computed with the
  // whole of it: named as the cell shows it, the key's values would not follow.
  return ReadsAs(shown, lesson.Mass) ? shown : ShortestText(lesson.Mass);
}

LessonTexts TextsOfTheLesson() {
  QWidget form;
  Ui::TForm1 ui;
  ui.setupUi(&form);
  return {form.windowTitle(), ui.Panel5->caption().trimmed(), ui.Memo2->toPlainText().split(u'\n')};
}

QString WorksheetHtml(const Lesson& run, const LessonTexts& texts, const QString& mass, bool blank) {
  const ListingLine line = [&texts](int number) {
    return number >= 1 && number <= texts.listing.size() ? texts.listing[number - 1].toStdString() : std::string();
  };
  QString html = QStringLiteral("<h2>Робочий аркуш</h2><h3>%1</h3>").arg(Html(texts.title));
  html += blank ? QStringLiteral("<p><i>Домашнє завдання.</i> Прізвище та ім'я: ______________________________ "
                                 "Клас: ______ Дата: __________</p>")
                : QStringLiteral("<p><i>Ключ для вчителя</i></p>");
  html += QStringLiteral("<p>%1</p>").arg(Html(texts.task));
  QString what = QStringLiteral("Виконайте програму крок за кроком");
  if (!mass.isEmpty()) what += QStringLiteral(" для m = ") + Html(mass);
  what += QStringLiteral(
      " і заповніть трасувальну таблицю: після кожного кроку запишіть значення g, m і F та те, що показує екран; "
      "позначте, яку змінну крок записує, а яку читає.");
  html += QStringLiteral("<p>%1</p>").arg(what);

  html += QStringLiteral("<h3>Програма</h3><table cellspacing=\"0\" cellpadding=\"1\">");
  for (int i = 0; i < texts.listing.size(); ++i)
    html += QStringLiteral("<tr><td align=\"right\">%1&nbsp;&nbsp;</td><td><pre>%2</pre></td></tr>")
                .arg(i + 1)
                .arg(texts.listing[i].toHtmlEscaped());
  html += QStringLiteral("</table>");

  html += QStringLiteral("<h3>Трасувальна таблиця</h3>");
  html += QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\"><tr>");
  // Wide enough for the longest statement and for values written by hand.
  const struct {
    const char* head;
    int width;
  } kColumns[] = {{"Крок", 7}, {"Рядок", 8}, {"Оператор", 34}, {"g", 7}, {"m", 10}, {"F", 10}, {"Екран", 24}};
  for (const auto& column : kColumns)
    html += QStringLiteral("<th width=\"%1%\">%2</th>").arg(column.width).arg(QString::fromUtf8(column.head));
  html += QStringLiteral("</tr>");
  for (const TraceRow& row : TraceRows(run)) {
    const LessonState& after = row.after;
    QString statement = after.litLine ? QStringLiteral("<code>%1</code>").arg(Html(Q(TraceStatement(row, line))))
                                      : Html(Q(TraceStatement(row, line)));
    if (!row.error.empty() && !blank) statement += QStringLiteral("<br>Помилка: ") + Html(Q(row.error));
    QStringList screen;
    for (const std::string& printed : after.screen) screen << Q(printed);
    html += QStringLiteral("<tr>") + Td(QString::number(after.StepNo)) +
            Td(after.litLine ? QString::number(after.litLine) : QString()) + Td(statement);
    for (const Cell& cell : after.cells) html += ValueCell(cell, blank);
    html += Td(blank ? QStringLiteral("&nbsp;<br>&nbsp;") : Html(screen.join(u'\n'))) + QStringLiteral("</tr>");
  }
  html += QStringLiteral("</table>");
  if (!blank) html += Legend();
  return html;
}

QString WriteWorksheet(const QString& file, const Lesson& run, bool blank) {
  QFile out(file);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
    return QStringLiteral("Не вдалося записати файл %1: %2").arg(file, out.errorString());
  QPdfWriter writer(&out);
  // QTextDocument::print keeps a margin of 2 cm of its own.
  writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(), QPageLayout::Millimeter));
  writer.setResolution(300);
  writer.setTitle(QStringLiteral("Робочий аркуш. Трасувальна таблиця"));
  writer.setCreator(QStringLiteral("Gravity"));
  QTextDocument page;
  QFont font(QStringLiteral("Arial"));  // as the window asks for it
  font.setPointSize(11);
  page.setDefaultFont(font);
  page.setDefaultStyleSheet(QStringLiteral("pre, code { font-family: '%1'; } table { font-size: 10pt; }")
                                .arg(QFontDatabase::systemFont(QFontDatabase::FixedFont).family()));
  page.setHtml(WorksheetHtml(run, TextsOfTheLesson(), MassOfTheRun(run), blank));
  page.print(&writer);
  // A write that failed is forgotten by a close() whose flush succeeds, the file short of what failed.
  QString failed = out.error() != QFileDevice::NoError ? out.errorString() : QString();
  out.close();
  if (failed.isEmpty() && out.error() != QFileDevice::NoError) failed = out.errorString();
  if (!failed.isEmpty()) return QStringLiteral("Не вдалося записати файл %1: %2").arg(file, failed);
  return {};
}

int WorksheetFromCommandLine(const QStringList& arguments) {
  const QString file = OptionValue(arguments, QStringLiteral("--worksheet"));
  if (file.isEmpty()) {
    std::fputs("gravity: --worksheet needs a file name\n", stderr);
    return 2;
  }
  const QString given = OptionValue(arguments, QStringLiteral("--mass"));
  if (given.isNull() && arguments.indexOf(QStringLiteral("--mass")) >= 1) {
    std::fputs("gravity: --mass needs a mass\n", stderr);
    return 2;
  }
  const QString mass = given.isNull() ? QStringLiteral("10") : given;
  const bool blank = arguments.indexOf(QStringLiteral("--blank")) >= 1;
  // The task names the mass as the run read it (a text the input step rejects
  // names none), or the homework would ask for one the key never used.
  const QString error = WriteWorksheet(file, WholeRun(mass.toStdString()), blank);
  if (!error.isEmpty()) {
    std::fprintf(stderr, "gravity: %s\n", error.toLocal8Bit().constData());
    return 1;
  }
  return 0;
}
