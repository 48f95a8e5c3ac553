// Predict mode ("Передбач"): before a Next shows its step, the learner is
// asked what the step will do, one question at a time, and may answer each;
// once the step's questions are asked, the next Next shows it. A class
// answers aloud, and a presenter remote's presses ask and show; a learner
// alone chooses a line or the cells, or types a value, and is told at once
// whether it was right, and if not what the step does and why.
//
// The questions of a step, in this order, each asked by one press:
//   Line:  which line runs next (every step; the end is line 9, "end.");
//   Cells: which cells the line reads and which it writes (lines 6 to 8);
//   Value: what value the written cell gets (m after line 6, F after line 7).
// The press after the last question shows the step; a question that went
// unanswered has its answer said before the next question. The value question of
// the input step is the one that opens the input dialog: the mass is asked
// when the learner comes to predict what m will show. A step that fails
// asks its line alone (line 7 overflowing) or stops asking where its input
// fails (line 6): the press that would ask next makes the step, which shows
// its error as ever. g is the listing's constant, loaded by Start, so no
// Next asks its value.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "announcement.h"
#include "lesson.h"
#include "numbers.h"

// What a question asks of the step, with its right answer.
struct Question {
  enum class Kind { Line, Cells, Value };
  Kind kind = Kind::Line;
  std::string text;  // as the caption shows it and a screen reader hears it
  int line = 0;      // Line: the line that runs next; 9, "end.", when the program ends
  std::array<Role, 3> roles{};  // Cells: Rest, Read or Written for g, m and F
  std::size_t cell = 0;         // Value: the cell the step writes
  std::string value;            // Value: what that cell will show
  Extended shown;               // Value: that text as a number, read as it is made
  double exact = 0;             // Value: what that cell will hold
  std::string told;             // what the step does, as far as the question goes, in the caption's words
  std::string why;              // why the step does it
  bool operator==(const Question&) const = default;
};

// A learner's answer: a line, the cells' parts, or a typed value.
using Answer = std::variant<int, std::array<Role, 3>, std::string>;

struct Verdict {
  bool right = false;
  std::string words;  // what the learner is told
};

class Prediction {
 public:
  // Next in predict mode: the step's next question, found by making the
  // step on a copy of the lesson; `ask` is called by the question that
  // needs the mass, and the text it gives is kept for the step itself
  // (Input). None when the step has no question left, or the lesson cannot
  // step: the press then makes the step. The asked question stays until the
  // next Ask, Reveal or Drop.
  const Question* Ask(const Lesson& lesson, const AskText& ask, const ListingLine& line);
  const Question* Asked() const { return asked_ ? &*asked_ : nullptr; }
  // What the asked question says: its text, after the answer to the step's
  // question before it when that went unanswered, so that a class answering
  // aloud hears each answer before the next question.
  std::string Words() const;
  // True once the asked question has had its answer.
  bool Answered() const { return answered_; }

  // The cells' parts chosen so far for a Cells question, Rest for each when
  // it is asked: Read, Written, or Operand for both (which no statement
  // gives a cell, so it matches no answer).
  const std::array<Role, 3>& Chosen() const { return chosen_; }
  void Choose(std::size_t cell, Role role);
  // A click on the cell: its part goes round, none, read, written, none.
  // Returns the part it now has.
  Role Mark(std::size_t cell);

  // Judges the answer to the asked question, once: a value is read as the
  // lesson reads the mass and compared exactly, with the value the cell
  // will show or with the one it will hold. Counts it for the run.
  Verdict Judge(const Answer& answer);

  // The text the input question was given, as the step itself asks for it.
  AskText Input() const;
  // The step is shown: its questions are done with. Returns the count of
  // the run's right answers, out of all the questions asked, when this step
  // ends the program and some question had an answer; else nothing to add.
  std::string Reveal(const LessonState& after);
  // The step's questions go unanswered and unshown (a step back, predict off).
  void Drop();
  // A new run (Start) or none (Stop): nothing asked, nothing counted.
  void Reset();

  // The run's counts: of each step, those of its last asking, so that a
  // step asked again after a step back counts once.
  int Right() const { return Sum(&Tally::right); }
  int Answers() const { return Sum(&Tally::answers); }
  int Questions() const { return Sum(&Tally::questions); }

 private:
  static constexpr int kSteps = 5;  // the Next presses of a run
  struct Tally {
    int questions = 0, answers = 0, right = 0;
  };
  // The rest of the step's questions, found when its first is asked.
  struct Step {
    LessonState before;           // the lesson the step starts from
    std::size_t number = 1;       // 1 to 5, as StepNo after it
    std::vector<Question> ahead;  // still to ask, the next first
    bool valueAhead = false;      // a written cell's value is asked last
  };
  std::optional<Question> ValueQuestion(const Lesson& lesson, const AskText& ask);
  const Question* Put(Question question);
  int Sum(int Tally::* count) const;

  std::optional<Step> step_;
  std::optional<Question> asked_;
  std::string lead_;  // the answer the asked question says first
  std::optional<std::string> input_;
  std::array<Role, 3> chosen_{};
  bool answered_ = false;
  std::array<Tally, kSteps + 1> tally_{};  // by step number; 0 unused
};

// The prediction of the process, beside TheLesson.
extern Prediction ThePrediction;
