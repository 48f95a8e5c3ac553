#include "lesson.h"

#include <utility>

#include "numbers.h"

Lesson TheLesson;

namespace {
// The number library speaks UTF-16; the lesson speaks UTF-8. Malformed
// UTF-8 (which no toolkit hands over) becomes U+FFFD, so it is still no number.
std::u16string Utf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next >> 6) == 0x2;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

// What FormatByPattern gives is digits, signs, "E" and the separator; the
// separator may be any character, so it is encoded in full.
std::string Utf8(std::u16string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    else if (code >= 0xD800 && code <= 0xDFFF)
      code = 0xFFFD;
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return out;
}

std::string Format(std::u16string_view pattern, double value) { return Utf8(FormatByPattern(pattern, value)); }

double ReadMass(const std::string& text) { return StoreDouble(TextToNumber(Utf16(text))); }

const std::string kPrompt = "Введіть масу: ";

void SetRoles(std::array<Cell, 3>& cells, Role g, Role m, Role f) {
  cells[Lesson::G].role = g;
  cells[Lesson::M].role = m;
  cells[Lesson::F].role = f;
}
}  // namespace

void Lesson::Back() {
  if (history_.empty()) return;
  static_cast<LessonState&>(*this) = std::move(history_.back());
  history_.pop_back();
}

void Lesson::Start() {
  history_.push_back(*this);
  StepNo = 0;
  startEnabled = false;
  nextEnabled = true;
  // A fixed text with a comma, whatever the decimal separator.
  cells[G] = {"9,81", Role::Written};
}

void Lesson::Next(const AskText& ask) {
  history_.push_back(*this);
  StepNo = StepNo + 1;
  if (StepNo == 1) {
    litLine = 5;
    cells[G].role = Role::Rest;
    screen.push_back(kPrompt);
  }
  if (StepNo == 2) {
    litLine = 6;
    Mass = ReadMass(ask("Введіть число", "Введіть масу", std::string()));
    cells[M] = {Format(u"0.###", Mass), Role::Written};
    // The echo is the cell's rounded value, not the typed text, as a console would show it.
    screen = {kPrompt + cells[M].text};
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
    screen.push_back("Сила тяжіння: " + Format(u"#.#####", Force));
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
  cells = {Cell{"   ?!"}, Cell{"   ?!"}, Cell{"        ?!"}};
  screen.clear();
}

namespace {
constexpr KeyBinding kKeys[] = {
    {{Key::F9}, Command::Start, "F9"},
    {{Key::F9, true}, Command::Start, "Ctrl+F9"},
    {{Key::F5}, Command::Start, "F5"},
    {{Key::F7}, Command::Next, "F7"},
    {{Key::F8}, Command::Next, "F8"},
    {{Key::F2, true}, Command::Stop, "Ctrl+F2"},
    {{Key::Escape}, Command::Stop, "Esc"},
    {{Key::PageDown}, Command::Forward, "Page Down"},
    {{Key::PageUp}, Command::Back, "Page Up"},
    {{Key::F8, false, true}, Command::Back, "Shift+F8"},
};
}  // namespace

std::span<const KeyBinding> KeyBindings() { return kKeys; }

std::optional<Command> CommandFor(const Keystroke& stroke) {
  for (const KeyBinding& row : kKeys)
    if (row.stroke == stroke) return row.command;
  return std::nullopt;
}

std::string KeyNames(Command command) {
  std::vector<std::string_view> names;
  for (const KeyBinding& row : kKeys) {
    const bool forward = row.command == Command::Forward && (command == Command::Start || command == Command::Next);
    if (row.command == command || forward) names.push_back(row.name);
  }
  std::string text;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += i + 1 == names.size() ? " або " : ", ";
    text += names[i];
  }
  return text;
}

std::optional<Command> PressFor(Command command, const LessonState& lesson) {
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
