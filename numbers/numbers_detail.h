// Pieces of the number library that are worth checking on their own: the
// decimal digits both display forms start from, and the UTF-8 form of a
// text in an error message.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "numbers.h"

namespace numbers_detail {

// |value| is about 0.d1 d2 ... d18 x 10^exponent: `digits` holds d1..d18 as an
// integer in [10^17, 10^18), rounded from the exact binary value to nearest
// with ties to even.
struct Digits18 {
  std::uint64_t digits;
  std::int64_t exponent;
};

// For a finite, nonzero value.
Digits18 DecimalDigits(Extended value);

// UTF-8 of any UTF-16 text; an unpaired surrogate becomes U+FFFD.
std::string ToUtf8(std::u16string_view text);

}  // namespace numbers_detail
