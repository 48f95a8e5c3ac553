// What a screen reader says after a press: one sentence, made from what the
// press changed in the lesson, for a learner who cannot see the window.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "lesson.h"

// The text of a line of the listing, by its number.
using ListingLine = std::function<std::string(int line)>;

// Without the blanks at either end, as the listing indents and the cells pad.
std::string Trimmed(std::string_view text);

// The announcement of a press (Start, Next, Stop or Back; Forward is one of
// the first two) that took the lesson from `before` to `after`: the line
// now executing, each cell the statement writes or reads with its value,
// what the screen newly shows, and that the program started, ended, went a
// step back or was reset. Empty when the press changed nothing; a cell
// whose part in the statement and value stay as they were is not named.
std::string Announcement(Command press, const LessonState& before, const LessonState& after, const ListingLine& line);
