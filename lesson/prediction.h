// Predict mode ("Передбач"): before a Next shows its step, the learner is
// asked what the step will do, and may answer; the next Next then shows it.
// A class answers aloud and a presenter remote's two presses ask and show;
// a learner alone chooses a line or the cells, or types a value, and is told
// at once whether it was right, and if not what the step did and why.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <variant>

#include "announcement.h"
#include "lesson.h"

// What a question asks of the step, with its right answer.
struct Question {
  enum class Kind { Line, Cells, Value };
  Kind kind = Kind::Line;
  std::string text;  // as the caption shows it and a screen reader hears it
  int line = 0;      // Line: the line that runs next; 9, "end.", when the program ends
  std::array<Role, 3> roles{};  // Cells: Rest, Read or Written for g, m and F
  std::size_t cell = 0;         // Value: the cell the step writes
  std::string value;            // Value: what that cell will show
  double exact = 0;             // Value: what that cell will hold
  std::string told;             // the step's own sentence, the caption's words
  std::string why;              // why the step does what it does
};

// A learner's answer: a line, the cells' parts, or a typed value.
using Answer = std::variant<int, std::array<Role, 3>, std::string>;

struct Verdict {
  bool right = false;
  std::string words;  // what the learner is told
};

class Prediction {
 public:
  // The question of the step that Next would make now, found by making the
  // step on a copy of the lesson: `ask` is called if the step reads the
  // mass, and the text it gives is kept for the step itself (Input). None
  // when the step has no question of its own (it fails: the step then shows
  // its error as ever) or the lesson cannot step; the asked question stays
  // until Reveal or Drop.
  const Question* Ask(const Lesson& lesson, const AskText& ask, const ListingLine& line);
  const Question* Asked() const { return asked_ ? &*asked_ : nullptr; }
  // True once the asked question has had its answer.
  bool Answered() const { return answered_; }

  // Judges the answer to the asked question, once: a value is read as the
  // lesson reads the mass and compared exactly, with the value the cell
  // will show or with the one it will hold. Counts it for the run.
  Verdict Judge(const Answer& answer);

  // The text Ask was given for the input, as the step itself asks for it.
  AskText Input() const;
  // The step is shown: the question is done with. Returns the count of the
  // run's right answers when this step ends the program and some question
  // had an answer, else nothing to add.
  std::string Reveal(const LessonState& after);
  // The question goes unanswered and unshown (a step back, predict off).
  void Drop();
  // A new run (Start) or none (Stop): nothing asked, nothing counted.
  void Reset();

  int Right() const { return right_; }
  int Answers() const { return answers_; }

 private:
  std::optional<Question> asked_;
  std::optional<std::string> input_;
  bool answered_ = false;
  int right_ = 0;
  int answers_ = 0;
};

// The prediction of the process, beside TheLesson.
extern Prediction ThePrediction;
