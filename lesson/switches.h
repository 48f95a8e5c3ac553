// What the lesson adds to the walk-through when asked, each switched on and
// off by its key or a command-line option: all off, the lesson is as it
// always was.
#pragma once

#include <string>

#include "lesson.h"

struct Switches {
  bool caption = false;  // the step in words, in a strip under the window's content
  bool predict = false;  // each Next asks first, then shows
  bool operator==(const Switches&) const = default;
};

// The switches of the process, beside TheLesson.
extern Switches TheSwitches;

// The words the lesson said last: the sentence of the last press, a
// question or a verdict. The caption strip shows them.
extern std::string TheWords;

// Flips the switch of Caption or Predict (any other command changes
// nothing) and returns what a screen reader is told of it.
std::string Flip(Switches& switches, Command command);
