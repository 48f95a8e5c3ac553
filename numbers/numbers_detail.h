// Pieces of the number library that are worth checking on their own: the
// decimal digits both display forms start from.
#pragma once

#include <cstdint>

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

}  // namespace numbers_detail
