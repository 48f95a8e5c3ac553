// Extended values for the number tests, built from their fields so that no
// test depends on the C++ implementation's long double.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <string>
#include <vector>

#include "numbers.h"

// An extended value by its encoding: sign and biased exponent, significand.
// The tests' values that no double holds were read off the x87 once.
constexpr Extended Bits(std::uint16_t sign_exponent, std::uint64_t significand) {
  return Extended::FromParts((sign_exponent & 0x8000) != 0, sign_exponent & 0x7FFF, significand);
}

inline constexpr Extended kLargest = Bits(0x7FFE, ~0ULL);
inline constexpr Extended kSmallestNormal = Bits(0x0001, 1ULL << 63);
inline constexpr Extended kSmallestSubnormal = Bits(0x0000, 1);
inline constexpr Extended kInfinity = Bits(0x7FFF, 1ULL << 63);

constexpr Extended Magnitude(Extended x) { return x.Negative() ? -x : x; }

inline std::string Show(Extended x) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%c%04x:%016llx", x.Negative() ? '-' : '+', static_cast<unsigned>(x.Exponent()),
                static_cast<unsigned long long>(x.Significand()));
  return buf;
}

// The same encoding, so equal values and equal signs (zero has two).
inline ::testing::AssertionResult SameExtended(Extended actual, Extended expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got " << Show(actual) << ", expected " << Show(expected);
}

// m x 2^e exactly; m x 2^e must be an extended value.
inline Extended Binary(std::uint64_t m, int e) {
  if (m == 0) return Extended{};
  const int shift = std::countl_zero(m);
  m <<= shift;
  const int biased = e - shift + 16446;
  if (biased >= 1) return Extended::FromParts(false, static_cast<std::uint16_t>(biased), m);
  EXPECT_LE(1 - biased, 63);
  EXPECT_EQ(m & ((1ULL << (1 - biased)) - 1), 0u) << "not an extended value";
  return Extended::FromParts(false, 0, m >> (1 - biased));
}

// The neighbours of a finite value: the next one away from zero (infinity
// after the largest) and the next one towards zero (which must not be zero).
inline Extended Up(Extended x) {
  if (x.Significand() == ~0ULL) return Extended::FromParts(x.Negative(), x.Exponent() + 1, 1ULL << 63);
  const bool becomes_normal = x.Exponent() == 0 && x.Significand() == (1ULL << 63) - 1;
  return Extended::FromParts(x.Negative(), becomes_normal ? 1 : x.Exponent(), x.Significand() + 1);
}
inline Extended Down(Extended x) {
  if (x.Significand() == 1ULL << 63 && x.Exponent() > 1) return Extended::FromParts(x.Negative(), x.Exponent() - 1, ~0ULL);
  const bool becomes_subnormal = x.Exponent() == 1 && x.Significand() == 1ULL << 63;
  return Extended::FromParts(x.Negative(), becomes_subnormal ? 0 : x.Exponent(), x.Significand() - 1);
}

// The exact decimal expansion of (m + half/2) x 2^e, worked out digit by
// digit in base 10^9, independently of the library.
inline std::string ExactDecimal(std::uint64_t m, int e, bool half = false) {
  constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint64_t> limbs;  // little-endian
  for (; m != 0; m /= kBase) limbs.push_back(m % kBase);
  auto multiply = [&limbs](std::uint64_t factor, std::uint64_t carry) {
    for (std::uint64_t& limb : limbs) {
      const std::uint64_t t = limb * factor + carry;
      limb = t % kBase;
      carry = t / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs.push_back(carry % kBase);
  };
  if (half) {
    multiply(2, 1);
    --e;
  }
  int fraction_digits = 0;
  if (e >= 0) {
    for (int left = e; left > 0; left -= 29) multiply(1ULL << std::min(left, 29), 0);
  } else {
    for (int left = -e; left > 0; left -= 13) {
      std::uint64_t p = 1;
      for (int i = 0; i < std::min(left, 13); ++i) p *= 5;
      multiply(p, 0);
    }
    fraction_digits = -e;
  }
  std::string digits;
  for (auto it = limbs.rbegin(); it != limbs.rend(); ++it) {
    char buf[16];
    std::snprintf(buf, sizeof buf, it == limbs.rbegin() ? "%llu" : "%09llu", static_cast<unsigned long long>(*it));
    digits += buf;
  }
  if (digits.empty()) digits = "0";
  if (fraction_digits == 0) return digits;
  if (static_cast<int>(digits.size()) <= fraction_digits) {
    digits.insert(0, static_cast<std::size_t>(fraction_digits) + 1 - digits.size(), '0');
  }
  digits.insert(digits.size() - static_cast<std::size_t>(fraction_digits), 1, '.');
  while (digits.back() == '0') digits.pop_back();
  if (digits.back() == '.') digits.pop_back();
  return digits;
}
