// Number entry and display for the lesson: the learner's text becomes an
// 80-bit extended value, is stored into a double, and is shown by a pattern.
// Plain standard C++ on top of MPFR: nothing here depends on the GUI toolkit
// or on the processor's floating-point unit, so every platform gets the same
// bits.
#pragma once

#include <bit>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

// std::bit_cast where the C++ library has it; emscripten 3.1.6's has not,
// while its compiler has the builtin that std::bit_cast is made of.
template <class To, class From>
constexpr To BitCast(const From& from) noexcept {
#if defined(__cpp_lib_bit_cast)
  return std::bit_cast<To>(from);
#else
  return __builtin_bit_cast(To, from);
#endif
}

// A value of the x87 extended format: sign, 15-bit biased exponent and a
// 64-bit significand whose integer bit is explicit. value = significand x
// 2^(exponent - 16446) for normal numbers and 2^-16445 for subnormals
// (exponent 0); exponent 0x7FFF holds the infinities (significand
// 0x8000000000000000) and the NaNs.
class Extended {
 public:
  static constexpr std::uint16_t kSpecialExponent = 0x7FFF;
  static constexpr std::uint64_t kIntegerBit = 1ULL << 63;

  constexpr Extended() = default;  // +0

  // Exact, as every double is an extended value; a signalling NaN comes out
  // quiet, as the x87 loads it.
  constexpr Extended(double value);  // NOLINT(google-explicit-constructor): a widening

  // Builds a value from its fields. Only canonical encodings are kept: a
  // pseudo-denormal (exponent 0, integer bit set) becomes the equal normal
  // value, and the encodings the x87 rejects as operands (integer bit clear
  // with any other nonzero exponent) become the default NaN.
  static constexpr Extended FromParts(bool negative, std::uint16_t exponent, std::uint64_t significand);

  constexpr bool Negative() const { return (sign_exponent_ & 0x8000) != 0; }
  constexpr std::uint16_t Exponent() const { return sign_exponent_ & kSpecialExponent; }
  constexpr std::uint64_t Significand() const { return significand_; }

  constexpr Extended operator-() const { return Raw(!Negative(), Exponent(), significand_); }

  // The exact product rounded to 64 significant bits, ties to even, within
  // the format's range: beyond it the result is an infinity, below the normal
  // range it is subnormal or zero (gradual underflow). 0 x INF gives the
  // default NaN; a NaN operand gives that NaN, quiet (of two, the one the
  // x87 would choose).
  friend Extended operator*(const Extended& a, const Extended& b);

  // The same encoding: +0 and -0 differ, a NaN equals itself.
  friend constexpr bool operator==(const Extended&, const Extended&) = default;

 private:
  static constexpr Extended Raw(bool negative, std::uint16_t exponent, std::uint64_t significand) {
    Extended x;
    x.significand_ = significand;
    x.sign_exponent_ = static_cast<std::uint16_t>((negative ? 0x8000 : 0) | exponent);
    return x;
  }

  std::uint64_t significand_ = 0;
  std::uint16_t sign_exponent_ = 0;
};

constexpr Extended Extended::FromParts(bool negative, std::uint16_t exponent, std::uint64_t significand) {
  exponent &= kSpecialExponent;
  const bool integer_bit = (significand & kIntegerBit) != 0;
  if (exponent == 0 && integer_bit) return Raw(negative, 1, significand);
  if (exponent != 0 && !integer_bit) return Raw(true, kSpecialExponent, 0xC000000000000000ULL);
  return Raw(negative, exponent, significand);
}

constexpr Extended::Extended(double value) {
  const auto bits = BitCast<std::uint64_t>(value);
  const bool negative = (bits >> 63) != 0;
  const auto exponent = static_cast<int>((bits >> 52) & 0x7FF);
  const std::uint64_t fraction = bits & ((1ULL << 52) - 1);
  if (exponent == 0x7FF) {
    // Infinity, or a NaN whose payload keeps its place and gains the quiet bit.
    *this = Raw(negative, kSpecialExponent, kIntegerBit | (fraction << 11) | (fraction != 0 ? 1ULL << 62 : 0));
  } else if (exponent != 0) {
    *this = Raw(negative, static_cast<std::uint16_t>(exponent + 16383 - 1023), kIntegerBit | (fraction << 11));
  } else if (fraction != 0) {
    // A subnormal double, fraction x 2^-1074, is a normal extended value.
    const int shift = std::countl_zero(fraction);
    *this = Raw(negative, static_cast<std::uint16_t>(16446 - 1074 - shift), fraction << shift);
  } else {
    *this = Raw(negative, 0, 0);
  }
}

// The library's errors. Message() is the whole message as UTF-8; it may
// hold U+0000 from a typed text, where what() ends.
class NumberError : public std::runtime_error {
 public:
  explicit NumberError(const std::string& message);
  const std::string& Message() const noexcept { return *message_; }

 private:
  std::shared_ptr<const std::string> message_;  // shared: copying an error must not throw
};

// A text that is not a number: "'<text>' is not a valid floating point value".
class EConvertError : public NumberError {
 public:
  using NumberError::NumberError;
};

// A value too large for the double it is stored into: "Floating point overflow".
class EOverflow : public NumberError {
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
// the text as UTF-8, an unpaired surrogate as U+FFFD.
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

// The lesson's texts are UTF-8, the library's UTF-16. ToUtf8 turns an
// unpaired surrogate into U+FFFD; FromUtf8 turns every byte that does not
// belong to a well-formed sequence (overlong forms, surrogates, beyond
// U+10FFFF) into U+FFFD, so that no such text can slip into a number.
std::string ToUtf8(std::u16string_view text);
std::u16string FromUtf8(std::string_view text);

// g of the lesson: the extended value nearest to 9.81, which exceeds it by
// about 3.8e-19.
inline constexpr Extended GravityConst = Extended::FromParts(false, 16383 + 3, 0x9CF5C28F5C28F5C3ULL);
