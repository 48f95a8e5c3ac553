// libFuzzer target for the number library. The first input byte picks the
// separator (bit 0: ',' or '.') and how the rest becomes a text (bit 1:
// UTF-16LE pairs, else one character per byte, which reaches the grammar's
// ASCII characters far more often). Every text goes through TextToNumber,
// every accepted value through the three patterns and StoreDouble.
//
// A recogniser written here from the grammar decides what must be accepted.
// The checks do no exact arithmetic of their own, so the one allowed
// rejection of a well-formed text, a value beyond the extended range, is
// judged from the decimal magnitude: below 10^4932 it must be accepted, from 10^4933 on
// rejected, and in between the leading 40 digits are compared with the
// rounding boundary, the largest extended value plus half its last bit; only
// a text agreeing with it in all 40 digits may go either way (the oracle and
// x87 tests cover that band exactly).
// Any violation aborts.

#include "numbers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The largest extended plus half its last bit, (2^65 - 1) * 2^16319,, truncated to 40 digits (from
// MPFR): 0.118973...7966 × 10^4933.
constexpr std::string_view kOverflowBoundary = "1189731495357231765053511589829488667966";
constexpr long kOverflowBoundaryPoint = 4933;

[[noreturn]] void Violation(const char* what, std::u16string_view text) {
  std::fprintf(stderr, "fuzz_numbers: %s; text (UTF-16 code units):", what);
  for (char16_t c : text) std::fprintf(stderr, " %04x", static_cast<unsigned>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

struct Reading {
  bool negative = false;
  std::string digits;  // integer and fraction digits as written
  long point = 0;      // value = 0.digits × 10^point
};

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The accepted form, left to right; nullopt when anything is left over.
std::optional<Reading> Recognise(std::u16string_view s, char16_t mark) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  Reading r;
  while (i < n && s[i] == u' ') ++i;
  if (i < n && (s[i] == u'+' || s[i] == u'-')) r.negative = s[i++] == u'-';
  bool readSome = false;
  while (i < n && IsDigit(s[i])) {
    r.digits += static_cast<char>(s[i++]);
    readSome = true;
  }
  r.point = static_cast<long>(r.digits.size());
  if (i < n && s[i] == mark) {
    ++i;
    readSome = true;
    while (i < n && IsDigit(s[i])) r.digits += static_cast<char>(s[i++]);
  }
  if (!readSome) return std::nullopt;
  if (i < n && (s[i] == u'e' || s[i] == u'E')) {
    ++i;
    bool negativeExponent = false;
    if (i < n && (s[i] == u'+' || s[i] == u'-')) negativeExponent = s[i++] == u'-';
    long exponent = 0;
    while (i < n && IsDigit(s[i]) && exponent < 500) exponent = exponent * 10 + (s[i++] - u'0');
    r.point += negativeExponent ? -exponent : exponent;
  }
  while (i < n && s[i] == u' ') ++i;
  if (i != n) return std::nullopt;
  const std::size_t first = r.digits.find_first_not_of('0');
  if (first == std::string::npos) {
    r.digits.clear();
    r.point = 0;
  } else {
    r.digits.erase(0, first);
    r.point -= static_cast<long>(first);
  }
  return r;
}

// |a| < |b| for finite values: the encodings order as the magnitudes do.
bool Below(Extended a, Extended b) {
  return a.Exponent() != b.Exponent() ? a.Exponent() < b.Exponent() : a.Significand() < b.Significand();
}

// log10 |v| of a finite nonzero value, to far better than the checks need.
double Log10(Extended v) {
  const int lsb = std::max<int>(v.Exponent(), 1) - 16446;
  return (std::log2(static_cast<double>(v.Significand())) + lsb) * std::log10(2.0);
}

enum class Range { kInside, kBeyond, kEither };

Range ExtendedRange(const Reading& r) {
  if (r.digits.empty() || r.point < kOverflowBoundaryPoint) return Range::kInside;
  if (r.point > kOverflowBoundaryPoint) return Range::kBeyond;
  std::string lead = r.digits.substr(0, kOverflowBoundary.size());
  lead.resize(kOverflowBoundary.size(), '0');
  const int order = lead.compare(kOverflowBoundary);
  if (order < 0) return Range::kInside;
  if (order > 0) return Range::kBeyond;
  return Range::kEither;
}

// What an accepted value must look like, as far as the magnitude tells
// without MPFR: the sign as typed; zero digits, or anything below half the
// smallest subnormal (about 1.8e-4951), give zero; in the normal range the
// value lies within [10^(point-1), 10^point].
void CheckValue(const Reading& r, Extended v, std::u16string_view text) {
  if (v.Exponent() == Extended::kSpecialExponent) Violation("accepted text gives a non-finite value", text);
  if (v.Negative() != r.negative) Violation("sign differs from the typed one", text);
  if (r.digits.empty() || r.point <= -4951) {
    if (v.Significand() != 0) Violation("value should be zero", text);
    return;
  }
  if (r.point >= -4930) {
    if (v.Significand() == 0) Violation("value in the normal range read as zero", text);
    const double lg = Log10(v);
    if (lg < r.point - 1 - 1e-9 || lg > r.point + 1e-9) Violation("value of the wrong magnitude", text);
  }
}

// A displayed text: digits, at most one separator, "-" only in front, "E"
// only in the general form, which is exactly the magnitudes from 10^18 on;
// and readable again.
void CheckDisplay(std::u16string_view shown, Extended v, char16_t mark, std::u16string_view text) {
  for (char16_t c : shown)
    if (!IsDigit(c) && c != mark && c != u'-' && c != u'E') Violation("display has a stray character", text);
  const bool general = shown.find(u'E') != std::u16string_view::npos;
  // 10^18 and 10^18 - 1, both exact.
  constexpr Extended kE18 = Extended::FromParts(false, 16383 + 59, 0xDE0B6B3A76400000ULL);
  constexpr Extended kBelowE18 = Extended::FromParts(false, 16383 + 59, 0xDE0B6B3A763FFFF0ULL);
  if (!Below(v, kE18) && !general) Violation("10^18 or more shown without an exponent", text);
  if (Below(v, kBelowE18) && general) Violation("below 10^18 shown with an exponent", text);
  if (shown.empty()) return;
  const std::optional<Reading> back = Recognise(shown, mark);
  if (!back) Violation("display is not a number text", text);
  // A negative value that shows as zero loses its sign; nothing else may.
  const bool below_zero = v.Negative() && v.Significand() != 0;
  if (back->negative ? !below_zero : (below_zero && !back->digits.empty()))
    Violation("display sign differs from the value", text);
  try {
    (void)TextToNumber(shown);
  } catch (const EConvertError&) {
    Violation("display text cannot be read back", text);
  }
}

// The largest double plus half its last bit, (2^54 - 1) x 2^970: from here on
// the nearest double is 2^1024.
constexpr Extended kDoubleOverflowTie = Extended::FromParts(false, 16383 + 1023, 0xFFFFFFFFFFFFFC00ULL);

void CheckStore(Extended v, std::u16string_view text) {
  const bool overflows = !Below(v, kDoubleOverflowTie);
  try {
    const double d = StoreDouble(v);
    if (overflows) Violation("StoreDouble did not overflow", text);
    if (std::signbit(d) != v.Negative() || std::isinf(d)) Violation("StoreDouble result out of line", text);
  } catch (const EOverflow&) {
    if (!overflows) Violation("StoreDouble overflowed below the boundary", text);
  }
}

void CheckText(std::u16string_view text, char16_t mark) {
  SetDecimalMark(mark);
  const std::optional<Reading> reading = Recognise(text, mark);
  Extended v;
  try {
    v = TextToNumber(text);
  } catch (const EConvertError&) {
    if (reading && ExtendedRange(*reading) == Range::kInside) Violation("well-formed text rejected", text);
    return;
  }
  if (!reading) Violation("malformed text accepted", text);
  if (ExtendedRange(*reading) == Range::kBeyond) Violation("text beyond the extended range accepted", text);
  CheckValue(*reading, v, text);
  for (std::u16string_view pattern : {u"0.###", u"0.#####", u"#.#####"}) {
    const std::u16string shown = FormatByPattern(pattern, v);
    CheckDisplay(shown, v, mark, text);
  }
  CheckStore(v, text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const char16_t mark = (data[0] & 1) ? u',' : u'.';
  std::u16string text;
  if (data[0] & 2) {
    for (std::size_t i = 1; i + 1 < size; i += 2) text += static_cast<char16_t>(data[i] | (data[i + 1] << 8));
  } else {
    for (std::size_t i = 1; i < size; ++i) text += static_cast<char16_t>(data[i]);
  }
  CheckText(text, mark);
  return 0;
}
