#include "announcement.h"

#include <QStringList>

#include <algorithm>

namespace {
const char* const kNames[] = {"g", "m", "F"};

// Parts read as sentences: a full stop between two, unless the first ends
// in a mark of its own, as a Pascal statement does.
QString Join(const QStringList& parts) {
  QString text;
  for (const QString& part : parts) {
    if (part.isEmpty()) continue;
    if (!text.isEmpty()) text += QStringView(u".;:").contains(text.back()) ? u" " : u". ";
    text += part;
  }
  return text;
}

QString LinePart(int number, const ListingLine& line) {
  return QStringLiteral("Рядок %1: %2").arg(number).arg(line(number).trimmed());
}

QString CellPart(const Lesson& before, const Lesson& after, std::size_t i) {
  const Cell& now = after.cells[i];
  if (now.role == Role::Rest || now == before.cells[i]) return {};
  const QString what = now.role == Role::Written ? QStringLiteral("запис") : QStringLiteral("читання");
  return QLatin1String(kNames[i]) + u' ' + what + u' ' + now.text.trimmed();
}

// What the program printed with this press: the lines it appended, or the
// whole screen when it started it afresh.
QString ScreenPart(const QStringList& before, const QStringList& after) {
  if (after == before || after.isEmpty()) return {};
  const bool appended = before.size() <= after.size() && std::equal(before.begin(), before.end(), after.begin());
  QStringList lines;
  for (qsizetype i = appended ? before.size() : 0; i < after.size(); ++i) lines << after[i].trimmed();
  return QStringLiteral("Екран: ") + Join(lines);
}
}  // namespace

QString Announcement(Command press, const Lesson& before, const Lesson& after, const ListingLine& line) {
  switch (press) {
    case Command::Stop:
      // Stop always resets, also a lesson already at rest.
      return QStringLiteral("Урок скинуто");
    case Command::Back: {
      if (after == before) return {};
      QString where;
      if (after.litLine) where = LinePart(after.litLine, line);
      else if (after.startEnabled) where = QStringLiteral("Програму не запущено");
      else if (after.nextEnabled) where = QStringLiteral("Програму запущено, жоден рядок ще не виконано");
      else where = QStringLiteral("Програму завершено");
      return Join({QStringLiteral("Крок назад"), where});
    }
    case Command::Start:
    case Command::Next:
    case Command::Forward:
      break;
  }
  if (after == before) return {};
  QStringList parts;
  if (before.startEnabled && !after.startEnabled) parts << QStringLiteral("Програму запущено");
  if (after.litLine && after.litLine != before.litLine) parts << LinePart(after.litLine, line);
  for (std::size_t i = 0; i < after.cells.size(); ++i) parts << CellPart(before, after, i);
  parts << ScreenPart(before.screen, after.screen);
  if (before.nextEnabled && !after.nextEnabled && !after.startEnabled) parts << QStringLiteral("Програму завершено");
  return Join(parts);
}
