// Between the library's Extended and the x87's own long double, by their
// bytes: the two hold the same fields in the same places. Only for code that
// compares with the hardware, where long double is the x87 format.
#pragma once

#include <cstdint>
#include <cstring>

#include "numbers.h"

inline long double ToHardware(Extended x) {
  const std::uint64_t significand = x.Significand();
  const auto sign_exponent = static_cast<std::uint16_t>(x.Exponent() | (x.Negative() ? 0x8000 : 0));
  unsigned char bytes[sizeof(long double)] = {};
  std::memcpy(bytes, &significand, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  long double v;
  std::memcpy(&v, bytes, sizeof v);
  return v;
}

inline Extended FromHardware(long double v) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &v, sizeof v);
  std::uint64_t significand;
  std::uint16_t sign_exponent;
  std::memcpy(&significand, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  return Extended::FromParts((sign_exponent & 0x8000) != 0, sign_exponent & 0x7FFF, significand);
}
