#include "lesson.h"

#include <utility>

#include "numbers.h"

Lesson TheLesson;

namespace {
// The number library speaks UTF-16 strings; the lesson speaks QString.
QString Format(const char16_t* pattern, double value) {
  return QString::fromStdU16String(FormatByPattern(pattern, value));
}

double ReadMass(const QString& text) { return StoreDouble(TextToNumber(text.toStdU16String())); }

const QString kPrompt = QStringLiteral("Введіть масу: ");

void SetRoles(std::array<Cell, 3>& cells, Role g, Role m, Role f) {
  cells[Lesson::G].role = g;
  cells[Lesson::M].role = m;
  cells[Lesson::F].role = f;
}
}  // namespace

bool Lesson::operator==(const Lesson& other) const {
  return StepNo == other.StepNo && Mass == other.Mass && Force == other.Force && litLine == other.litLine &&
         cells == other.cells && screen == other.screen && startEnabled == other.startEnabled &&
         nextEnabled == other.nextEnabled;
}

void Lesson::Remember() {
  Lesson before = *this;
  before.history_.clear();
  history_.push_back(std::move(before));
}

void Lesson::Back() {
  if (history_.empty()) return;
  std::vector<Lesson> earlier = std::move(history_);
  Lesson last = std::move(earlier.back());
  earlier.pop_back();
  *this = std::move(last);
  history_ = std::move(earlier);
}

void Lesson::Start() {
  Remember();
  StepNo = 0;
  startEnabled = false;
  nextEnabled = true;
  // A fixed text with a comma, whatever the decimal separator.
  cells[G] = {QStringLiteral("9,81"), Role::Written};
}

void Lesson::Next(const AskText& ask) {
  Remember();
  StepNo = StepNo + 1;
  if (StepNo == 1) {
    litLine = 5;
    cells[G].role = Role::Rest;
    screen.append(kPrompt);
  }
  if (StepNo == 2) {
    litLine = 6;
    Mass = ReadMass(ask(QStringLiteral("Введіть число"), QStringLiteral("Введіть масу"), QString()));
    cells[M] = {Format(u"0.###", Mass), Role::Written};
    // The echo is the cell's rounded value, not the typed text, as a console would show it.
    screen = QStringList{kPrompt + cells[M].text};
  }
  if (StepNo == 3) {
    litLine = 7;
    cells[M].role = Role::Operand;
    Force = StoreDouble(GravityConst * Extended(Mass));
    cells[F].text = Format(u"0.#####", Force);
    SetRoles(cells, Role::Read, Role::Read, Role::Written);
  }
  if (StepNo == 4) {
    litLine = 8;
    screen.append(QStringLiteral("Сила тяжіння: ") + Format(u"#.#####", Force));
    SetRoles(cells, Role::Rest, Role::Rest, Role::Read);
  }
  if (StepNo == 5) {
    litLine = 0;
    nextEnabled = false;
    SetRoles(cells, Role::Rest, Role::Rest, Role::Rest);
  }
}

void Lesson::Stop() {
  history_.clear();
  StepNo = 0;
  startEnabled = true;
  nextEnabled = false;
  litLine = 0;
  // The m cell gets three blanks, not the five of its start-up text.
  cells = {Cell{QStringLiteral("   ?!")}, Cell{QStringLiteral("   ?!")}, Cell{QStringLiteral("        ?!")}};
  screen.clear();
}

namespace {
const struct {
  QKeyCombination key;
  Command command;
} kKeys[] = {
    {Qt::Key_F9, Command::Start},
    {Qt::CTRL | Qt::Key_F9, Command::Start},
    {Qt::Key_F5, Command::Start},
    {Qt::Key_F7, Command::Next},
    {Qt::Key_F8, Command::Next},
    {Qt::CTRL | Qt::Key_F2, Command::Stop},
    {Qt::Key_Escape, Command::Stop},
    {Qt::Key_PageDown, Command::Forward},
    {Qt::Key_PageUp, Command::Back},
    {Qt::SHIFT | Qt::Key_F8, Command::Back},
};
}  // namespace

std::optional<Command> CommandFor(QKeyCombination key) {
  const QKeyCombination plain(key.keyboardModifiers() & ~Qt::KeypadModifier, key.key());
  for (const auto& row : kKeys)
    if (row.key == plain) return row.command;
  return std::nullopt;
}

std::optional<Command> PressFor(Command command, const Lesson& lesson) {
  switch (command) {
    case Command::Start:
      if (lesson.startEnabled) return Command::Start;
      break;
    case Command::Next:
      if (lesson.nextEnabled) return Command::Next;
      break;
    case Command::Forward:
      return PressFor(lesson.startEnabled ? Command::Start : Command::Next, lesson);
    case Command::Stop:
    case Command::Back:
      return command;
  }
  return std::nullopt;
}
