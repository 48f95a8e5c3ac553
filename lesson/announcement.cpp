#include "announcement.h"

#include <algorithm>
#include <string_view>
#include <vector>

std::string Trimmed(std::string_view text) {
  constexpr std::string_view kBlanks = " \t\n\r\f\v";
  const std::size_t first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(kBlanks) - first + 1));
}

namespace {
const char* const kNames[] = {"g", "m", "F"};

// Parts read as sentences: a full stop between two, unless the first ends
// in a mark of its own, as a Pascal statement does.
std::string Join(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (part.empty()) continue;
    if (!text.empty()) text += std::string_view(".;:").find(text.back()) != std::string_view::npos ? " " : ". ";
    text += part;
  }
  return text;
}

std::string LinePart(int number, const ListingLine& line) {
  return "Рядок " + std::to_string(number) + ": " + Trimmed(line(number));
}

std::string CellPart(const LessonState& before, const LessonState& after, std::size_t i) {
  const Cell& now = after.cells[i];
  if (now.role == Role::Rest || now == before.cells[i]) return {};
  const char* what = now.role == Role::Written ? "запис" : "читання";
  return std::string(kNames[i]) + ' ' + what + ' ' + Trimmed(now.text);
}

// What the program printed with this press: the lines it appended, or the
// whole screen when it started it afresh.
std::string ScreenPart(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  if (after == before || after.empty()) return {};
  const bool appended = before.size() <= after.size() && std::equal(before.begin(), before.end(), after.begin());
  std::vector<std::string> lines;
  for (std::size_t i = appended ? before.size() : 0; i < after.size(); ++i) lines.push_back(Trimmed(after[i]));
  return "Екран: " + Join(lines);
}
}  // namespace

std::string Announcement(Command press, const LessonState& before, const LessonState& after, const ListingLine& line) {
  switch (press) {
    case Command::Stop:
      // Stop always resets, also a lesson already at rest.
      return "Урок скинуто";
    case Command::Back: {
      if (after == before) return {};
      std::string where;
      if (after.litLine) where = LinePart(after.litLine, line);
      else if (after.startEnabled) where = "Програму не запущено";
      else if (after.nextEnabled) where = "Програму запущено, жоден рядок ще не виконано";
      else where = "Програму завершено";
      return Join({"Крок назад", where});
    }
    case Command::Caption:
    case Command::Predict:
      return {};  // they change nothing in the lesson: see SwitchWords
    case Command::Start:
    case Command::Next:
    case Command::Forward:
    case Command::Trace:
      break;
  }
  if (after == before) return {};
  std::vector<std::string> parts;
  if (before.startEnabled && !after.startEnabled) parts.push_back("Програму запущено");
  if (after.litLine && after.litLine != before.litLine) parts.push_back(LinePart(after.litLine, line));
  for (std::size_t i = 0; i < after.cells.size(); ++i) parts.push_back(CellPart(before, after, i));
  parts.push_back(ScreenPart(before.screen, after.screen));
  if (before.nextEnabled && !after.nextEnabled && !after.startEnabled) parts.push_back("Програму завершено");
  return Join(parts);
}
