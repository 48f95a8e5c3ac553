#include "prediction.h"

#include <utility>

#include "numbers.h"

Prediction ThePrediction;

namespace {
const char* const kNames[] = {"g", "m", "F"};

// A typed value is right when it reads as what the cell will show, digit for
// digit (the largest double shows rounded beyond the double range), or as
// the double the cell will hold, read as the input step reads the mass.
bool SameValue(const std::string& typed, const Question& q) {
  const Extended number = TextToNumber(FromUtf8(typed));
  return number == TextToNumber(FromUtf8(q.value)) || StoreDouble(number) == q.exact;
}

// The question of the step from `before` to `after`, by the step's number:
// the line of a step that only prints or ends, the value of a cell that
// a step writes, the parts of the cells of one that reads.
Question Of(const LessonState& after) {
  Question q;
  const auto value = [&](std::size_t cell, double exact, std::string why) {
    q.kind = Question::Kind::Value;
    q.cell = cell;
    q.value = after.cells[cell].text;
    q.exact = exact;
    q.text = "Передбач: яке значення отримає " + std::string(kNames[cell]) + " у рядку " +
             std::to_string(after.litLine) + "?";
    q.why = std::move(why);
  };
  switch (after.StepNo) {
    case 1:
      q.line = 5;
      q.why = "Програма лінійна: після begin рядки виконуються по черзі, згори вниз";
      break;
    case 2:
      value(LessonState::M, after.Mass,
            "ReadLn(m) записує в m введене число, а комірка показує його щонайбільше з трьома знаками після коми");
      break;
    case 3:
      value(LessonState::F, after.Force,
            "F:=m*g множить m на g і записує добуток у F, а комірка показує щонайбільше п'ять знаків після коми");
      break;
    case 4:
      q.kind = Question::Kind::Cells;
      q.text = "Передбач: які комірки рядок 8 прочитає, а які запише?";
      for (std::size_t i = 0; i < q.roles.size(); ++i)
        q.roles[i] = after.cells[i].role == Role::Operand ? Role::Read : after.cells[i].role;
      q.why = "WriteLn лише читає F, щоб вивести на екран, і нічого не записує";
      break;
    default:
      q.line = 9;
      q.why = "Після рядка 8 іде end. — програма завершується";
      break;
  }
  if (q.kind == Question::Kind::Line) q.text = "Передбач: який рядок виконається наступним?";
  return q;
}
}  // namespace

const Question* Prediction::Ask(const Lesson& lesson, const AskText& ask, const ListingLine& line) {
  Drop();
  if (!lesson.nextEnabled) return nullptr;
  Lesson step = lesson;
  try {
    step.Next([&](const std::string& caption, const std::string& prompt, const std::string& defaultText) {
      input_ = ask(caption, prompt, defaultText);
      return *input_;
    });
  } catch (...) {
    // The step itself, made with the same input, fails the same way.
    return nullptr;
  }
  Question q = Of(step);
  q.told = Announcement(Command::Next, lesson, step, line);
  asked_ = std::move(q);
  return &*asked_;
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
  ++answers_;
  if (right) ++right_;
  if (right) return {true, "Правильно"};
  return {false, "Неправильно. " + note + q.told + ". " + q.why};
}

AskText Prediction::Input() const {
  return [text = input_.value_or(std::string())](const std::string&, const std::string&, const std::string&) {
    return text;
  };
}

std::string Prediction::Reveal(const LessonState& after) {
  Drop();
  if (after.nextEnabled || after.startEnabled || answers_ == 0) return {};
  return "Правильних відповідей: " + std::to_string(right_) + " з " + std::to_string(answers_);
}

void Prediction::Drop() {
  asked_.reset();
  input_.reset();
  answered_ = false;
}

void Prediction::Reset() {
  Drop();
  right_ = 0;
  answers_ = 0;
}
