#include "numbers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>

#include "numbers_bigint.h"
#include "numbers_detail.h"

// Everything here is integer arithmetic on the bit patterns of the two binary
// formats, so the results do not depend on the x87 control word and no
// floating-point exception flag is ever raised by a conversion.

using numbers_detail::BigUint;
using numbers_detail::Tail;
using numbers_detail::u128;

namespace {

constexpr char kNotANumberTemplate[] = "'%s' is not a valid floating point value";
constexpr char kOverflowMessage[] = "Floating point overflow";

std::atomic<char16_t> decimal_mark{u'.'};

// ---------------------------------------------------------------------------
// Binary formats

// A rounded binary value: mantissa x 2^lsb.
struct Rounded {
  std::uint64_t mantissa;
  std::int64_t lsb;
};

// Rounds (q + tail) x 2^e to `bits` significant bits, ties to even, with the
// last bit's weight no smaller than 2^min_lsb (the subnormal range). q must
// carry at least `bits` bits whenever tail is not zero.
Rounded RoundBinary(u128 q, std::int64_t e, Tail tail, int bits, std::int64_t min_lsb) {
  const std::int64_t lsb = std::max<std::int64_t>(e + numbers_detail::BitLength(q) - bits, min_lsb);
  if (lsb > e) {
    q = numbers_detail::ShiftRight(q, lsb - e, tail);
  } else {
    q <<= (e - lsb);
  }
  Rounded r{static_cast<std::uint64_t>(q), lsb};
  if (numbers_detail::RoundsUp(r.mantissa, tail)) {
    ++r.mantissa;
    if (bits < 64 ? (r.mantissa >> bits) != 0 : r.mantissa == 0) {
      r.mantissa = 1ULL << (bits - 1);
      ++r.lsb;
    }
  }
  return r;
}

// The x87 extended format: explicit integer bit, value = m x 2^(biased - 16446)
// for normal numbers, m x 2^-16445 for subnormals (biased 0).
constexpr int kExtendedBits = 64;
constexpr std::int64_t kExtendedMinLsb = -16445;
constexpr std::int64_t kExtendedBiasLsb = 16446;
constexpr std::uint16_t kExtendedMaxBiased = 0x7FFF;

struct ExtendedParts {
  std::uint64_t mantissa;
  std::uint16_t biased;
  bool negative;
};

ExtendedParts Unpack(Extended x) {
  unsigned char bytes[sizeof(Extended)];
  std::memcpy(bytes, &x, sizeof bytes);
  ExtendedParts p{};
  std::uint16_t sign_exponent;
  std::memcpy(&p.mantissa, bytes, 8);
  std::memcpy(&sign_exponent, bytes + 8, 2);
  p.biased = sign_exponent & kExtendedMaxBiased;
  p.negative = (sign_exponent & 0x8000) != 0;
  return p;
}

Extended Pack(bool negative, std::uint64_t mantissa, std::uint16_t biased) {
  unsigned char bytes[sizeof(Extended)] = {};
  const auto sign_exponent = static_cast<std::uint16_t>(biased | (negative ? 0x8000 : 0));
  std::memcpy(bytes, &mantissa, 8);
  std::memcpy(bytes + 8, &sign_exponent, 2);
  Extended x;
  std::memcpy(&x, bytes, sizeof x);
  return x;
}

enum class Kind { kZero, kFinite, kInfinity, kNaN };

Kind Classify(const ExtendedParts& p) {
  if (p.biased == kExtendedMaxBiased) return (p.mantissa << 1) == 0 ? Kind::kInfinity : Kind::kNaN;
  // An unnormal (exponent set, integer bit clear) is an invalid operand to the x87.
  if (p.biased != 0 && (p.mantissa >> 63) == 0) return Kind::kNaN;
  return p.mantissa == 0 ? Kind::kZero : Kind::kFinite;
}

// Weight of the mantissa's last bit; pseudo-denormals (biased 0 with the
// integer bit set) count like the smallest normal exponent, as on the x87.
std::int64_t LsbExponent(const ExtendedParts& p) {
  return std::max<std::int64_t>(p.biased, 1) - kExtendedBiasLsb;
}

// (q + tail) x 2^e rounded to extended; false when beyond the finite range.
bool ToExtended(bool negative, u128 q, std::int64_t e, Tail tail, Extended& out) {
  const Rounded r = RoundBinary(q, e, tail, kExtendedBits, kExtendedMinLsb);
  std::uint16_t biased = 0;
  if ((r.mantissa >> 63) != 0) {
    const std::int64_t b = r.lsb + kExtendedBiasLsb;
    if (b >= kExtendedMaxBiased) return false;
    biased = static_cast<std::uint16_t>(b);
  }
  out = Pack(negative, r.mantissa, biased);
  return true;
}

// ---------------------------------------------------------------------------
// Text to number

// Beyond these decimal magnitudes the outcome is known without arithmetic:
// 10^4933 exceeds the largest extended (1.19e4932) and 10^-4951 is below half
// the smallest subnormal (1.82e-4951).
constexpr std::int64_t kMaxDecimalTop = 4933;
constexpr std::int64_t kMinDecimalTop = -4950;

// Significant digits kept from a long mantissa. A point halfway between two
// extended values has at most 11,515 significant digits (the deepest
// subnormal ones: an odd 64-bit number times 2^-16446), so the first 11,600
// digits followed by a 1 standing for the nonzero rest round exactly as the
// whole text does.
constexpr std::int64_t kMaxDigits = 11600;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The integer and fraction digits of a text as one sequence, walked as its
// two contiguous parts.
struct DigitRun {
  const char16_t* integer;
  std::int64_t integer_count;
  const char16_t* fraction;
  std::int64_t fraction_count;

  std::int64_t size() const { return integer_count + fraction_count; }

  // Index of the first nonzero digit, size() when there is none.
  std::int64_t FirstNonzero() const {
    for (std::int64_t j = 0; j < integer_count; ++j) {
      if (integer[j] != u'0') return j;
    }
    for (std::int64_t j = 0; j < fraction_count; ++j) {
      if (fraction[j] != u'0') return integer_count + j;
    }
    return size();
  }
  // Index of the last nonzero digit; there must be one.
  std::int64_t LastNonzero() const {
    for (std::int64_t j = fraction_count - 1; j >= 0; --j) {
      if (fraction[j] != u'0') return integer_count + j;
    }
    std::int64_t j = integer_count - 1;
    while (integer[j] == u'0') --j;
    return j;
  }
  // Calls add(digit value) for the digits first .. first + count - 1.
  template <typename Add>
  void ForEach(std::int64_t first, std::int64_t count, Add&& add) const {
    const std::int64_t end = first + count;
    for (std::int64_t j = first; j < std::min(end, integer_count); ++j) add(static_cast<unsigned>(integer[j] - u'0'));
    for (std::int64_t j = std::max(first, integer_count); j < end; ++j) {
      add(static_cast<unsigned>(fraction[j - integer_count] - u'0'));
    }
  }
};

// The digits first .. first + count - 1 of the run as an integer, followed by
// a 1 when `sticky` stands for a nonzero rest. Digits go in 19 at a time.
void ReadDigits(const DigitRun& run, std::int64_t first, std::int64_t count, bool sticky, BigUint& s) {
  static constexpr std::uint64_t kPow10[20] = {
      1ULL, 10ULL, 100ULL, 1000ULL, 10000ULL, 100000ULL, 1000000ULL, 10000000ULL,
      100000000ULL, 1000000000ULL, 10000000000ULL, 100000000000ULL, 1000000000000ULL,
      10000000000000ULL, 100000000000000ULL, 1000000000000000ULL, 10000000000000000ULL,
      100000000000000000ULL, 1000000000000000000ULL, 10000000000000000000ULL};
  s.Set(0);
  std::uint64_t chunk = 0;
  int length = 0;
  run.ForEach(first, count, [&](unsigned digit) {
    chunk = chunk * 10 + digit;
    if (++length == 19) {
      s.MulAdd(kPow10[19], chunk);
      chunk = 0;
      length = 0;
    }
  });
  if (length != 0) s.MulAdd(kPow10[length], chunk);
  if (sticky) s.MulAdd(10, 1);
}

// s x 10^q correctly rounded; false on overflow.
bool ScaleBig(bool negative, BigUint& s, std::int64_t q, Extended& out) {
  Tail tail = Tail::kZero;
  if (q >= 0) {
    BigUint x;
    x.SetPow5(static_cast<std::uint32_t>(q));
    if (s.BitLength() <= 64) {
      x.MulAdd(s.Bits64At(0), 0);
    } else {
      const BigUint p5 = x;
      x.SetProduct(s, p5);
    }
    const std::int64_t shift = std::max<std::int64_t>(0, x.BitLength() - 128);
    const u128 top = x.Shifted(shift, tail);
    return ToExtended(negative, top, q + shift, tail, out);
  }
  // s / 5^p x 2^-p: scale so that the quotient has exactly 64 bits.
  const std::int64_t p = -q;
  BigUint d;
  d.SetPow5(static_cast<std::uint32_t>(p));
  const std::int64_t k = (CompareNormalized(s, d) >= 0 ? 63 : 64) - (s.BitLength() - d.BitLength());
  if (k >= 0) {
    s.ShiftLeft(static_cast<std::uint64_t>(k));
  } else {
    d.ShiftLeft(static_cast<std::uint64_t>(-k));
  }
  const std::uint64_t quotient = DivideSmall(s, d, tail);
  return ToExtended(negative, quotient, -p - k, tail, out);
}

// s x 10^q for s < 2^64 and |q| <= 27: 5^|q| < 2^63, so 128-bit integers hold
// the product, or a quotient of at least 65 bits with its exact remainder.
bool ScaleSmall(bool negative, std::uint64_t s, std::int64_t q, Extended& out) {
  if (q >= 0) {
    return ToExtended(negative, u128{s} * numbers_detail::SmallPow5(static_cast<int>(q)), q, Tail::kZero, out);
  }
  const std::uint64_t d = numbers_detail::SmallPow5(static_cast<int>(-q));
  const int shift = 128 - (64 - __builtin_clzll(s));
  const u128 n = u128{s} << shift;
  const Tail tail = numbers_detail::RemainderTail<u128>(n % d, d);
  return ToExtended(negative, n / d, q - shift, tail, out);
}

// The grammar of an accepted text; false for anything else or beyond the range.
bool Parse(std::u16string_view text, char16_t mark, Extended& out) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  const std::size_t int_begin = i;
  while (i < n && IsDigit(text[i])) ++i;
  const std::size_t int_end = i;
  std::size_t frac_begin = i;
  bool has_mark = false;
  if (i < n && text[i] == mark) {
    has_mark = true;
    frac_begin = ++i;
    while (i < n && IsDigit(text[i])) ++i;
  }
  const std::size_t frac_end = has_mark ? i : frac_begin;
  if (int_end == int_begin && !has_mark) return false;
  std::int64_t exponent = 0;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      exponent_negative = text[i] == u'-';
      ++i;
    }
    // Reading stops at the digit that takes the exponent to 500 or more.
    while (i < n && exponent < 500 && IsDigit(text[i])) exponent = exponent * 10 + (text[i++] - u'0');
    if (exponent_negative) exponent = -exponent;
  }
  while (i < n && text[i] == u' ') ++i;
  if (i != n) return false;

  const DigitRun run{text.data() + int_begin, static_cast<std::int64_t>(int_end - int_begin),
                     text.data() + frac_begin, static_cast<std::int64_t>(frac_end - frac_begin)};
  const std::int64_t first = run.FirstNonzero();
  if (first == run.size()) {
    out = Pack(negative, 0, 0);
    return true;
  }
  const std::int64_t last = run.LastNonzero();
  // The value lies in [10^(top-1), 10^top).
  const std::int64_t top = run.integer_count - first + exponent;
  if (top > kMaxDecimalTop) return false;
  if (top < kMinDecimalTop) {
    // Below half the smallest subnormal: zero. Smaller values that are still
    // in reach round to the nearest subnormal (gradual underflow) rather than
    // flushing to zero; either way a store into a double makes them zero.
    out = Pack(negative, 0, 0);
    return true;
  }
  const std::int64_t count = last - first + 1;
  if (count <= 19) {
    std::uint64_t s = 0;
    run.ForEach(first, count, [&s](unsigned digit) { s = s * 10 + digit; });
    const std::int64_t q = top - count;
    if (q >= -numbers_detail::kMaxSmallPow5 && q <= numbers_detail::kMaxSmallPow5) {
      return ScaleSmall(negative, s, q, out);
    }
    BigUint big(s);
    return ScaleBig(negative, big, q, out);
  }
  const bool truncated = count > kMaxDigits;
  const std::int64_t kept = truncated ? kMaxDigits : count;
  BigUint s;
  ReadDigits(run, first, kept, truncated, s);
  return ScaleBig(negative, s, top - kept - (truncated ? 1 : 0), out);
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

[[noreturn]] void ThrowNotANumber(std::u16string_view text) {
  const std::string_view pattern = kNotANumberTemplate;
  const std::size_t at = pattern.find("%s");
  std::string message(pattern.substr(0, at));
  message += numbers_detail::ToUtf8(text);
  message += pattern.substr(at + 2);
  throw EConvertError(message);
}

// ---------------------------------------------------------------------------
// Number to digits

constexpr std::uint64_t kPow10_17 = 100000000000000000ULL;
constexpr std::uint64_t kPow10_18 = 1000000000000000000ULL;

// floor(x log10 2), exact for |x| < 16,600 (checked over the whole range).
std::int64_t FloorLog10Pow2(std::int64_t x) { return (x * 1292913986LL) >> 32; }

// q / 10 with the dropped digit folded into tail.
std::uint64_t DivideByTen(std::uint64_t q, Tail& tail) {
  const std::uint64_t r = q % 10;
  const bool rest = tail != Tail::kZero;
  if (r > 5 || (r == 5 && rest)) {
    tail = Tail::kAboveHalf;
  } else if (r == 5) {
    tail = Tail::kHalf;
  } else {
    tail = (r != 0 || rest) ? Tail::kBelowHalf : Tail::kZero;
  }
  return q / 10;
}

// floor(m x 2^e x 10^t) with tail, for t chosen so that this is below 10^19.
std::uint64_t ScaledDigits(std::uint64_t m, std::int64_t e, std::int64_t t, Tail& tail) {
  tail = Tail::kZero;
  const std::int64_t b = e + t;  // the power of two left after 10^t = 5^t 2^t
  if (t >= 0 && t <= numbers_detail::kMaxSmallPow5) {
    const u128 num = u128{m} * numbers_detail::SmallPow5(static_cast<int>(t));
    return static_cast<std::uint64_t>(b >= 0 ? num << b : numbers_detail::ShiftRight(num, -b, tail));
  }
  if (t < 0 && t >= -numbers_detail::kMaxSmallPow5) {
    const std::uint64_t d = numbers_detail::SmallPow5(static_cast<int>(-t));
    if (b >= 0) {
      const u128 num = u128{m} << b;
      tail = numbers_detail::RemainderTail<u128>(num % d, d);
      return static_cast<std::uint64_t>(num / d);
    }
    tail = numbers_detail::RemainderTail(m % d, d);
    return static_cast<std::uint64_t>(numbers_detail::ShiftRight(m / d, -b, tail));
  }
  if (t > 0) {
    BigUint x;
    x.SetPow5(static_cast<std::uint32_t>(t));
    x.MulAdd(m, 0);
    return static_cast<std::uint64_t>(b >= 0 ? x.Shifted(0, tail) << b : x.Shifted(-b, tail));
  }
  BigUint num(m);
  BigUint den;
  den.SetPow5(static_cast<std::uint32_t>(-t));
  if (b >= 0) {
    num.ShiftLeft(static_cast<std::uint64_t>(b));
  } else {
    den.ShiftLeft(static_cast<std::uint64_t>(-b));
  }
  return DivideSmall(num, den, tail);
}

// ---------------------------------------------------------------------------
// Display

struct Pattern {
  int places;         // D, the "#" after the "."
  bool leading_zero;  // "0" before the "."
};

Pattern ParsePattern(std::u16string_view pattern) {
  if (pattern == u"0.###") return {3, true};
  if (pattern == u"0.#####") return {5, true};
  if (pattern == u"#.#####") return {5, false};
  throw std::invalid_argument("unsupported number pattern");
}

// The digits that remain after keeping the first n of the 18, rounding half
// up at the next one; trailing zeros dropped.
struct Shown {
  char digits[18];
  int count;
  std::int64_t exponent;
};

Shown Keep(const char (&all)[18], std::int64_t exponent, std::int64_t n) {
  Shown s{{}, 0, exponent};
  if (n < 0) return s;
  if (n == 0) {
    if (all[0] >= '5') s = Shown{{'1'}, 1, exponent + 1};
    return s;
  }
  s.count = static_cast<int>(std::min<std::int64_t>(n, 18));
  std::memcpy(s.digits, all, static_cast<std::size_t>(s.count));
  if (s.count < 18 && all[s.count] >= '5') {
    int i = s.count - 1;
    while (i >= 0 && s.digits[i] == '9') s.digits[i--] = '0';
    if (i >= 0) {
      ++s.digits[i];
    } else {
      s.digits[0] = '1';
      s.count = 1;
      ++s.exponent;
    }
  }
  while (s.count > 0 && s.digits[s.count - 1] == '0') --s.count;
  return s;
}

void AppendDecimal(std::u16string& out, std::int64_t v) {
  char buf[24];
  int len = 0;
  do {
    buf[len++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v != 0);
  while (len > 0) out += static_cast<char16_t>(buf[--len]);
}

}  // namespace

// ---------------------------------------------------------------------------

EOverflow::EOverflow() : std::runtime_error(kOverflowMessage) {}

char16_t DecimalMark() { return decimal_mark.load(std::memory_order_relaxed); }

void SetDecimalMark(char16_t mark) { decimal_mark.store(mark, std::memory_order_relaxed); }

Extended TextToNumber(std::u16string_view text) {
  Extended value;
  if (!Parse(text, DecimalMark(), value)) ThrowNotANumber(text);
  return value;
}

double StoreDouble(Extended value) {
  const ExtendedParts p = Unpack(value);
  const std::uint64_t sign = p.negative ? 1ULL << 63 : 0;
  std::uint64_t bits = sign;
  switch (Classify(p)) {
    case Kind::kInfinity:
      throw EOverflow();
    case Kind::kNaN:
      // Cannot come from TextToNumber or a product of finite values; a NaN
      // stays a NaN, as the hardware store would leave it.
      return std::numeric_limits<double>::quiet_NaN();
    case Kind::kZero:
      break;
    case Kind::kFinite: {
      // double: value = m x 2^(biased - 1075), subnormals m x 2^-1074.
      const Rounded r = RoundBinary(p.mantissa, LsbExponent(p), Tail::kZero, 53, -1074);
      if ((r.mantissa >> 52) != 0) {
        const std::int64_t biased = r.lsb + 1075;
        if (biased > 2046) throw EOverflow();
        bits |= (static_cast<std::uint64_t>(biased) << 52) | (r.mantissa & ((1ULL << 52) - 1));
      } else {
        bits |= r.mantissa;
      }
      break;
    }
  }
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

numbers_detail::Digits18 numbers_detail::DecimalDigits(Extended value) {
  const ExtendedParts p = Unpack(value);
  const std::int64_t e = LsbExponent(p);
  const std::int64_t log2 = e + 63 - __builtin_clzll(p.mantissa);
  // 10^(exponent - 1) <= value < 10^(exponent + 1): the estimate may be one short.
  std::int64_t exponent = FloorLog10Pow2(log2) + 1;
  Tail tail;
  std::uint64_t q = ScaledDigits(p.mantissa, e, 18 - exponent, tail);
  if (q >= kPow10_18) {
    q = DivideByTen(q, tail);
    ++exponent;
  }
  if (numbers_detail::RoundsUp(q, tail) && ++q == kPow10_18) {
    q = kPow10_17;
    ++exponent;
  }
  return {q, exponent};
}

std::string numbers_detail::ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    AppendUtf8(out, c);
  }
  return out;
}

std::u16string FormatByPattern(std::u16string_view pattern, Extended value) {
  const Pattern form = ParsePattern(pattern);
  const char16_t mark = DecimalMark();
  const ExtendedParts p = Unpack(value);
  std::u16string out;
  switch (Classify(p)) {
    case Kind::kInfinity:
      // Neither can reach a display from the lesson (stores into a double
      // reject them first); shown in the usual spelling rather than as digits.
      return p.negative ? u"-INF" : u"INF";
    case Kind::kNaN:
      return u"NAN";
    case Kind::kZero:
      return form.leading_zero ? u"0" : u"";
    case Kind::kFinite:
      break;
  }
  const numbers_detail::Digits18 d = numbers_detail::DecimalDigits(value);
  char all[18];
  std::uint64_t rest = d.digits;
  for (int i = 17; i >= 0; --i, rest /= 10) all[i] = static_cast<char>('0' + rest % 10);

  if (d.exponent > 18) {
    // General form: 15 significant digits and a decimal exponent.
    const Shown s = Keep(all, d.exponent, 15);
    if (p.negative) out += u'-';
    out += static_cast<char16_t>(s.digits[0]);
    if (s.count > 1) {
      out += mark;
      for (int i = 1; i < s.count; ++i) out += static_cast<char16_t>(s.digits[i]);
    }
    out += u'E';
    AppendDecimal(out, s.exponent - 1);
    return out;
  }
  const Shown s = Keep(all, d.exponent, std::min<std::int64_t>(d.exponent + form.places, 18));
  if (s.count == 0) return form.leading_zero ? u"0" : u"";
  if (p.negative) out += u'-';
  const std::int64_t whole = std::max<std::int64_t>(s.exponent, 0);
  for (std::int64_t i = 0; i < whole; ++i) out += i < s.count ? static_cast<char16_t>(s.digits[i]) : u'0';
  if (whole == 0 && form.leading_zero) out += u'0';
  if (s.count > whole) {
    out += mark;
    for (std::int64_t i = s.exponent; i < 0; ++i) out += u'0';
    for (std::int64_t i = whole; i < s.count; ++i) out += static_cast<char16_t>(s.digits[i]);
  }
  return out;
}

void InitFloatingPoint() {
  // Rounding to nearest (RC 00), 64-bit significands (PC 11), every exception
  // masked. Overflow is detected by the conversions themselves, so a trap
  // would only turn a reportable error into a crash. Pending flags are
  // cleared first so that no later instruction reports a stale one.
  static const std::uint16_t kControlWord = 0x037F;
  __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(kControlWord));
}
