#include "prediction.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "numbers.h"

Prediction ThePrediction;

namespace {
const char* const kNames[] = {"g", "m", "F"};
constexpr int kEnd = 9;  // "end.", the line after the last statement

// A typed value is right when it reads as what the cell will show, digit for
// digit (the largest double shows rounded beyond the double range), or as
// the double the cell will hold, read as the input step reads the mass. The
// shown text is compared as the number it was when made: the separator may
// have changed since, and the text would no longer read.
bool SameValue(const std::string& typed, const Question& q) {
  const Extended number = TextToNumber(FromUtf8(typed));
  return number == q.shown || StoreDouble(number) == q.exact;
}

// Two sentences, as the caption joins them: a full stop between, unless the
// first ends in a mark of its own, as a Pascal statement does.
std::string Then(const std::string& first, const std::string& second) {
  if (first.empty()) return second;
  return first + (std::string_view(".;:").find(first.back()) != std::string_view::npos ? " " : ". ") + second;
}

// Which line runs: the one the step lights, or the end.
Question LineQuestion(const LessonState& after, const ListingLine& listing) {
  Question q;
  q.kind = Question::Kind::Line;
  q.text = "Передбач: який рядок виконається наступним?";
  q.line = after.litLine ? after.litLine : kEnd;
  if (q.line == kEnd) {
    q.told = "Програму завершено";
    q.why = "Після рядка 8 іде end. — програма завершується";
  } else {
    q.told = "Рядок " + std::to_string(q.line) + ": " + Trimmed(listing(q.line));
    q.why = q.line == 5 ? "Програма лінійна: після begin рядки виконуються по черзі, згори вниз"
                        : "Програма лінійна: рядки виконуються по черзі, і після рядка " +
                              std::to_string(q.line - 1) + " іде рядок " + std::to_string(q.line);
  }
  return q;
}

// Which cells the line reads and which it writes; none for a line that
// touches no cell.
std::optional<Question> CellsQuestion(const LessonState& after) {
  Question q;
  q.kind = Question::Kind::Cells;
  std::string parts;
  for (std::size_t i = 0; i < q.roles.size(); ++i) {
    q.roles[i] = after.cells[i].role;
    if (q.roles[i] == Role::Rest) continue;
    parts += (parts.empty() ? "" : ", ") + std::string(kNames[i]) + (q.roles[i] == Role::Written ? " запис" : " читання");
  }
  if (parts.empty()) return std::nullopt;
  const std::string line = std::to_string(after.litLine);
  q.text = "Передбач: які комірки рядок " + line + " прочитає, а які запише?";
  q.told = "Рядок " + line + ": " + parts;
  switch (after.StepNo) {
    case 2: q.why = "ReadLn(m) записує в m введене число і нічого не читає з пам'яті"; break;
    case 3: q.why = "F:=m*g читає m і g, щоб їх перемножити, і записує добуток у F"; break;
    default: q.why = "WriteLn лише читає F, щоб вивести на екран, і нічого не записує"; break;
  }
  return q;
}

// The cell a step writes, if it writes one.
std::optional<std::size_t> Written(const LessonState& after) {
  for (std::size_t i = 0; i < after.cells.size(); ++i)
    if (after.cells[i].role == Role::Written) return i;
  return std::nullopt;
}
}  // namespace

const Question* Prediction::Put(Question question) {
  lead_ = asked_ && !answered_ ? asked_->told : std::string();
  asked_ = std::move(question);
  answered_ = false;
  chosen_ = {};
  ++tally_[step_->number].questions;
  return &*asked_;
}

const Question* Prediction::Ask(const Lesson& lesson, const AskText& ask, const ListingLine& line) {
  // Questions of another lesson than this one are withdrawn.
  if (step_ && step_->before != lesson) Drop();
  if (!step_) {
    Drop();
    if (!lesson.nextEnabled) return nullptr;
    // The line and the cells do not depend on the mass typed: a trial with
    // 0, which reads with either separator, finds them without asking.
    Lesson trial = lesson;
    bool failed = false;
    try {
      trial.Next([](const std::string&, const std::string&, const std::string&) { return std::string("0"); });
    } catch (...) {
      failed = true;  // the step itself fails the same way, having lit its line
    }
    Step step{lesson, static_cast<std::size_t>(std::clamp(trial.StepNo, 1, kSteps)), {LineQuestion(trial, line)}};
    if (!failed) {
      if (std::optional<Question> cells = CellsQuestion(trial)) step.ahead.push_back(std::move(*cells));
      step.valueAhead = Written(trial).has_value();
    }
    tally_[step.number] = {};  // asked again after a step back: the new answers count
    step_ = std::move(step);
  }
  if (!step_->ahead.empty()) {
    Question next = std::move(step_->ahead.front());
    step_->ahead.erase(step_->ahead.begin());
    return Put(std::move(next));
  }
  if (step_->valueAhead) {
    step_->valueAhead = false;
    if (std::optional<Question> value = ValueQuestion(lesson, ask)) return Put(std::move(*value));
  }
  asked_.reset();
  lead_.clear();
  return nullptr;
}

std::string Prediction::Words() const { return asked_ ? Then(lead_, asked_->text) : std::string(); }

std::optional<Question> Prediction::ValueQuestion(const Lesson& lesson, const AskText& ask) {
  Lesson trial = lesson;
  try {
    trial.Next([&](const std::string& caption, const std::string& prompt, const std::string& defaultText) {
      input_ = ask(caption, prompt, defaultText);
      return *input_;
    });
  } catch (...) {
    // The step, made with the same input, fails the same way, and says why.
    return std::nullopt;
  }
  const std::optional<std::size_t> cell = Written(trial);
  if (!cell) return std::nullopt;
  Question q;
  q.kind = Question::Kind::Value;
  q.cell = *cell;
  q.value = trial.cells[*cell].text;
  q.shown = TextToNumber(FromUtf8(q.value));
  q.exact = *cell == LessonState::M ? trial.Mass : trial.Force;
  const std::string name = kNames[*cell];
  q.text = "Передбач: яке значення отримає " + name + " у рядку " + std::to_string(trial.litLine) + "?";
  q.told = name + " запис " + Trimmed(q.value);
  q.why = *cell == LessonState::M
              ? "ReadLn(m) записує в m введене число, а комірка показує його щонайбільше з трьома знаками після коми"
              : "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми";
  return q;
}

void Prediction::Choose(std::size_t cell, Role role) {
  if (!asked_ || answered_ || asked_->kind != Question::Kind::Cells || cell >= chosen_.size()) return;
  chosen_[cell] = role;
}

Role Prediction::Mark(std::size_t cell) {
  if (cell >= chosen_.size()) return Role::Rest;
  const Role now = chosen_[cell];
  Choose(cell, now == Role::Rest ? Role::Read : now == Role::Read ? Role::Written : Role::Rest);
  return chosen_[cell];
}

Verdict Prediction::Judge(const Answer& answer) {
  if (!asked_ || answered_) return {};
  const Question& q = *asked_;
  bool right = false;
  std::string note;
  switch (q.kind) {
    case Question::Kind::Line:
      if (const int* line = std::get_if<int>(&answer)) right = *line == q.line;
      break;
    case Question::Kind::Cells:
      if (const auto* roles = std::get_if<std::array<Role, 3>>(&answer)) right = *roles == q.roles;
      break;
    case Question::Kind::Value:
      if (const std::string* typed = std::get_if<std::string>(&answer)) {
        try {
          right = SameValue(*typed, q);
        } catch (const EOverflow&) {
          note = "«" + *typed + "» завелике для real. ";
        } catch (const NumberError&) {
          note = "«" + *typed + "» не число. ";
        }
      }
      break;
  }
  answered_ = true;
  Tally& tally = tally_[step_->number];
  ++tally.answers;
  if (right) ++tally.right;
  if (right) return {true, "Правильно"};
  return {false, "Неправильно. " + note + Then(q.told, q.why)};
}

AskText Prediction::Input() const {
  return [text = input_.value_or(std::string())](const std::string&, const std::string&, const std::string&) {
    return text;
  };
}

std::string Prediction::Reveal(const LessonState& after) {
  Drop();
  if (after.nextEnabled || after.startEnabled || Answers() == 0) return {};
  std::string count = "Правильних відповідей: " + std::to_string(Right()) + " з " + std::to_string(Questions());
  if (const int unanswered = Questions() - Answers()) count += " (без відповіді: " + std::to_string(unanswered) + ")";
  return count;
}

void Prediction::Drop() {
  step_.reset();
  asked_.reset();
  lead_.clear();
  input_.reset();
  chosen_ = {};
  answered_ = false;
}

void Prediction::Reset() {
  Drop();
  tally_ = {};
}

int Prediction::Sum(int Tally::* count) const {
  int sum = 0;
  for (const Tally& tally : tally_) sum += tally.*count;
  return sum;
}
