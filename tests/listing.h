// The listing's lines 5 to 8 as the window shows them, leading blanks
// included, for the lesson's tests that need a line's text.
#pragma once

#include <stdexcept>
#include <string>

inline std::string Listing(int line) {
  switch (line) {
    case 5: return "   Write('Введіть масу: ');";
    case 6: return "   ReadLn(m);";
    case 7: return "   F:=m*g;";
    case 8: return "   WriteLn('Сила тяжіння: ',F:0:4);";
  }
  throw std::logic_error("no lit line " + std::to_string(line));
}
