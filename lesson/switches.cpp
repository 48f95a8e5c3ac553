/*
 * Defines the process-wide switches and last words; Flip toggles only the struct it is given and
 * leaves TheWords to its caller.
 */
#include "switches.h"

Switches TheSwitches;
std::string TheWords;

std::string Flip(Switches& switches, Command command) {
  switch (command) {
    case Command::Caption:
      switches.caption = !switches.caption;
      return switches.caption ? "Підпис кроку ввімкнено" : "Підпис кроку вимкнено";
    case Command::Predict:
      switches.predict = !switches.predict;
      return switches.predict ? "Передбач: увімкнено. Кожен крок спершу питає, тоді показує"
                              : "Передбач: вимкнено";
    // An empty reply tells the caller that no switch was flipped.
    default:
      return {};
  }
}
