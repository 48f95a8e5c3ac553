// Number entry and display for the lesson: the learner's text becomes an
// 80-bit extended value, is stored into a double, and is shown by a pattern.
// Plain standard C++: nothing here depends on the GUI toolkit.
#pragma once

#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>

// The lesson parses, multiplies and generates digits in the x87 extended
// format; everything below relies on long double being exactly that.
using Extended = long double;
static_assert(std::numeric_limits<Extended>::is_iec559 &&
                  std::numeric_limits<Extended>::digits == 64 &&
                  std::numeric_limits<Extended>::max_exponent == 16384 &&
                  std::numeric_limits<Extended>::min_exponent == -16381,
              "Extended must be the 80-bit x87 format (64-bit significand, 15-bit exponent)");

// A text that is not a number: "'<text>' is not a valid floating point value".
class EConvertError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A value too large for the double it is stored into: "Floating point overflow".
class EOverflow : public std::runtime_error {
 public:
  EOverflow();
};

// The one decimal separator of the process, used by every conversion and
// display of a number. "." until someone sets it.
char16_t DecimalMark();
void SetDecimalMark(char16_t mark);

// Reads the text as a decimal number, correctly rounded to the extended
// format (ties to even). Accepts exactly: blanks, optional sign, digits with
// an optional DecimalMark (at least one of the two), an optional exponent
// ("E"/"e", optional sign, digits, read while the exponent is below 500),
// blanks, end. Throws EConvertError for anything else and for values beyond
// the extended range.
// Values below the normal range round to the nearest subnormal (gradual
// underflow); from half the smallest one down they are zero. The message holds
// the text as UTF-8, an unpaired surrogate as U+FFFD. No result depends on
// the x87 control word.
Extended TextToNumber(std::u16string_view text);

// The nearest double, ties to even. Throws EOverflow when that exceeds the
// double range; values below the normal range become subnormal or zero.
// Infinity overflows as well; a NaN stays a NaN.
double StoreDouble(Extended value);

// Renders the value by "0.###", "0.#####" or "#.#####", switching to the
// general form ("1,23456789012346E20") for magnitudes of 10^18 and more.
// Any other pattern throws std::invalid_argument. Infinity and NaN, which the
// lesson never shows, come out as "INF", "-INF" and "NAN".
std::u16string FormatByPattern(std::u16string_view pattern, Extended value);

// g of the lesson: the extended value nearest to 9.81.
inline constexpr Extended GravityConst = 9.81L;

// Puts the x87 unit into the state the arithmetic above relies on: rounding
// to nearest, 64-bit significands, all exceptions masked and none pending.
// Some environments start the x87 at 53 bits, which would round the product
// of GravityConst and a mass twice.
void InitFloatingPoint();
