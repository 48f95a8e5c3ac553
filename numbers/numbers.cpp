#include "numbers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

// uintmax_t conversions, declared by mpfr.h only when asked for.
#define MPFR_USE_INTMAX_T 1
#include <gmp.h>
#include <mpfr.h>

#include "numbers_detail.h"

// Every rounding is MPFR's: binary values travel in and out through its
// custom interface (limbs on the stack, no allocation), and the format's range
// and subnormals come from its exponent range and mpfr_subnormalize. The
// grammar, the display rule and the patterns are this file's own.

static_assert(GMP_NUMB_BITS == 64 || GMP_NUMB_BITS == 32, "limbs of 32 or 64 bits");

namespace {

constexpr char kNotANumberTemplate[] = "'%s' is not a valid floating point value";
constexpr char kOverflowMessage[] = "Floating point overflow";

std::atomic<char16_t> decimal_mark{u'.'};

// ---------------------------------------------------------------------------
// MPFR plumbing

// MPFR counts a significand as 0.1xxx, so a format whose largest finite value
// is below 2^max and whose smallest subnormal is 2^lsb has the exponent range
// [lsb + 1, max].
constexpr mpfr_exp_t kExtendedEmin = -16444;
constexpr mpfr_exp_t kExtendedEmax = 16384;
constexpr mpfr_exp_t kDoubleEmin = -1073;
constexpr mpfr_exp_t kDoubleEmax = 1024;

// The exponent range and the flags are MPFR's per-thread state. Each call into
// the library sets the range it needs and puts both back on the way out, so
// that whoever else uses MPFR on the thread sees no difference.
class MpfrState {
 public:
  // The extended range exactly, or (kWide) any range that holds it, for
  // work that can neither overflow nor underflow.
  enum class Range { kExtended, kWide };

  explicit MpfrState(Range range = Range::kExtended)
      : emin_(mpfr_get_emin()), emax_(mpfr_get_emax()), flags_(mpfr_flags_save()) {
    const bool fits = range == Range::kExtended ? emin_ == kExtendedEmin && emax_ == kExtendedEmax
                                                : emin_ <= kExtendedEmin && emax_ >= kExtendedEmax;
    if (!fits) SetRange(kExtendedEmin, kExtendedEmax);
  }
  ~MpfrState() {
    if (changed_) {
      mpfr_set_emin(emin_);
      mpfr_set_emax(emax_);
    }
    mpfr_flags_restore(flags_, MPFR_FLAGS_ALL);
  }
  MpfrState(const MpfrState&) = delete;
  MpfrState& operator=(const MpfrState&) = delete;

  void SetRange(mpfr_exp_t emin, mpfr_exp_t emax) {
    mpfr_set_emin(emin);
    mpfr_set_emax(emax);
    changed_ = true;
  }

 private:
  mpfr_exp_t emin_;
  mpfr_exp_t emax_;
  mpfr_flags_t flags_;
  bool changed_ = false;
};

// An MPFR number of `Bits` precision whose limbs live in the object itself.
template <mpfr_prec_t Bits>
class Mp {
 public:
  static constexpr std::size_t kLimbs = (Bits + GMP_NUMB_BITS - 1) / GMP_NUMB_BITS;

  Mp() {
    mpfr_custom_init(limbs_, Bits);
    mpfr_custom_init_set(value_, MPFR_ZERO_KIND, 0, Bits, limbs_);
  }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;

  operator mpfr_ptr() { return value_; }

  // The finite nonzero magnitude m x 2^lsb.
  void Set(std::uint64_t m, std::int64_t lsb) {
    static_assert(Bits >= 64);
    const int shift = std::countl_zero(m);
    m <<= shift;
    std::fill(limbs_, limbs_ + kLimbs, mp_limb_t{0});
    // The top 64 bits of the significand, most significant limb last.
    for (std::size_t i = 0; i < 64 / GMP_NUMB_BITS; ++i) {
      limbs_[kLimbs - 64 / GMP_NUMB_BITS + i] = static_cast<mp_limb_t>(m >> (i * GMP_NUMB_BITS));
    }
    mpfr_custom_init_set(value_, MPFR_REGULAR_KIND, static_cast<mpfr_exp_t>(lsb + 64 - shift), Bits, limbs_);
  }

  // The top 64 bits of a regular number's significand.
  std::uint64_t Top64() const {
    static_assert(kLimbs * GMP_NUMB_BITS >= 64);
    std::uint64_t m = 0;
    for (std::size_t i = 0; i < 64 / GMP_NUMB_BITS; ++i) {
      m |= static_cast<std::uint64_t>(limbs_[kLimbs - 64 / GMP_NUMB_BITS + i]) << (i * GMP_NUMB_BITS);
    }
    return m;
  }
  mpfr_exp_t Exp() const { return mpfr_custom_get_exp(value_); }
  bool IsInf() const { return mpfr_inf_p(value_) != 0; }
  bool IsZero() const { return mpfr_zero_p(value_) != 0; }

 private:
  mp_limb_t limbs_[kLimbs];
  mpfr_t value_;
};

using Mp64 = Mp<64>;

// ---------------------------------------------------------------------------
// The extended format

constexpr std::uint64_t kDefaultNaN = 0xC000000000000000ULL;
constexpr std::uint64_t kQuietBit = 1ULL << 62;

enum class Kind { kZero, kFinite, kInfinity, kNaN };

Kind Classify(const Extended& x) {
  if (x.Exponent() == Extended::kSpecialExponent) {
    return x.Significand() == Extended::kIntegerBit ? Kind::kInfinity : Kind::kNaN;
  }
  return x.Significand() == 0 ? Kind::kZero : Kind::kFinite;
}

// Weight of the significand's last bit.
std::int64_t LsbExponent(const Extended& x) { return std::max<std::int64_t>(x.Exponent(), 1) - 16446; }

void SetMagnitude(Mp64& m, const Extended& x) { m.Set(x.Significand(), LsbExponent(x)); }

// m x 2^e for a nonzero m whose value is a normal extended number: exact.
Extended Normal(bool negative, std::uint64_t m, std::int64_t e) {
  const int shift = std::countl_zero(m);
  return Extended::FromParts(negative, static_cast<std::uint16_t>(e - shift + 16446), m << shift);
}

// A 64-bit result of the extended range packed; false on overflow.
bool PackExtended(bool negative, Mp64& m, Extended& out) {
  if (m.IsInf()) return false;
  if (m.IsZero()) {
    out = Extended::FromParts(negative, 0, 0);
    return true;
  }
  // value = top x 2^(e - 64); the normal exponent is e + 16382.
  const std::int64_t biased = m.Exp() + 16382;
  const std::uint64_t top = m.Top64();
  if (biased >= 1) {
    out = Extended::FromParts(negative, static_cast<std::uint16_t>(biased), top);
  } else {
    out = Extended::FromParts(negative, 0, top >> (1 - biased));
  }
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

// Up to 27 the powers of ten are exact in 64 bits: 5^27 < 2^63.
constexpr int kMaxExactPow10 = 27;

constexpr std::uint64_t Pow5(int n) {
  std::uint64_t p = 1;
  for (int i = 0; i < n; ++i) p *= 5;
  return p;
}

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
  // Calls add(digit character) for the digits first .. first + count - 1.
  template <typename Add>
  void ForEach(std::int64_t first, std::int64_t count, Add&& add) const {
    const std::int64_t end = first + count;
    for (std::int64_t j = first; j < std::min(end, integer_count); ++j) add(static_cast<char>(integer[j]));
    for (std::int64_t j = std::max(first, integer_count); j < end; ++j) {
      add(static_cast<char>(fraction[j - integer_count]));
    }
  }
};

// s x 10^q = (s x 2^q) x 5^q, s below 2^64 and |q| <= 27: both factors are
// exact in 64 bits, so one multiplication or division rounds the value once,
// far inside the range. Where no rounding is needed none is done.
Extended ScaleShort(bool negative, std::uint64_t s, std::int64_t q) {
  const std::uint64_t p = Pow5(static_cast<int>(q < 0 ? -q : q));
  if (q >= 0 && s <= std::numeric_limits<std::uint64_t>::max() / p) return Normal(negative, s * p, q);
  if (q < 0 && s % p == 0) return Normal(negative, s / p, q);
  const MpfrState state(MpfrState::Range::kWide);
  Mp64 m;
  m.Set(s, q);
  Mp64 five;
  five.Set(p, 0);
  if (q > 0) {
    mpfr_mul(m, m, five, MPFR_RNDN);
  } else {
    mpfr_div(m, m, five, MPFR_RNDN);
  }
  Extended out;
  PackExtended(negative, m, out);
  return out;
}

// The digits as "<digits>e<exponent>" for mpfr_strtofr.
bool ScaleLong(bool negative, const DigitRun& run, std::int64_t first, std::int64_t count, bool sticky,
               std::int64_t q, Extended& out) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) + 24);
  run.ForEach(first, count, [&text](char digit) { text += digit; });
  if (sticky) text += '1';
  text += 'e';
  text += std::to_string(q);
  const MpfrState state;
  Mp64 m;
  const int ternary = mpfr_strtofr(m, text.c_str(), nullptr, 10, MPFR_RNDN);
  mpfr_subnormalize(m, ternary, MPFR_RNDN);
  return PackExtended(negative, m, out);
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
    out = Extended::FromParts(negative, 0, 0);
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
    out = Extended::FromParts(negative, 0, 0);
    return true;
  }
  const std::int64_t count = last - first + 1;
  if (count <= 19 && top - count >= -kMaxExactPow10 && top - count <= kMaxExactPow10) {
    std::uint64_t s = 0;
    run.ForEach(first, count, [&s](char digit) { s = s * 10 + static_cast<unsigned>(digit - '0'); });
    out = ScaleShort(negative, s, top - count);
    return true;
  }
  const bool truncated = count > kMaxDigits;
  const std::int64_t kept = truncated ? kMaxDigits : count;
  return ScaleLong(negative, run, first, kept, truncated, top - kept - (truncated ? 1 : 0), out);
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
  message += ToUtf8(text);
  message += pattern.substr(at + 2);
  throw EConvertError(message);
}

// ---------------------------------------------------------------------------
// Number to digits

constexpr std::uint64_t kPow10_17 = 100000000000000000ULL;
constexpr std::uint64_t kPow10_18 = 1000000000000000000ULL;

// floor(x log10 2), exact for |x| < 16,600 (checked over the whole range).
std::int64_t FloorLog10Pow2(std::int64_t x) { return (x * 1292913986LL) >> 32; }

// |value| x 10^t as an integer, for 0 <= t <= 27: 64 bits times 5^t fit in
// 128 exactly, so MPFR's rounding to an integer (ties to even) is the only
// one. `whole` is the product truncated.
std::uint64_t ScaledToInteger(const Extended& value, std::int64_t t, std::uint64_t& whole) {
  Mp<128> x;
  x.Set(value.Significand(), LsbExponent(value));
  Mp64 p;
  mpfr_set_uj(p, Pow5(static_cast<int>(t)), MPFR_RNDN);
  mpfr_mul(x, x, p, MPFR_RNDN);
  mpfr_mul_2si(x, x, static_cast<long>(t), MPFR_RNDN);
  whole = mpfr_get_uj(x, MPFR_RNDZ);
  return mpfr_get_uj(x, MPFR_RNDN);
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

NumberError::NumberError(const std::string& message)
    : std::runtime_error(message), message_(std::make_shared<const std::string>(message)) {}

EOverflow::EOverflow() : NumberError(kOverflowMessage) {}

char16_t DecimalMark() { return decimal_mark.load(std::memory_order_relaxed); }

void SetDecimalMark(char16_t mark) { decimal_mark.store(mark, std::memory_order_relaxed); }

Extended operator*(const Extended& a, const Extended& b) {
  const bool negative = a.Negative() != b.Negative();
  const Kind ka = Classify(a);
  const Kind kb = Classify(b);
  if (ka == Kind::kNaN || kb == Kind::kNaN) {
    // As the x87 chooses: a quiet NaN before a signalling one, else the
    // larger significand, else the positive one; either way made quiet.
    const Extended* nan = &a;
    if (ka != Kind::kNaN) {
      nan = &b;
    } else if (kb == Kind::kNaN) {
      const bool quiet_a = (a.Significand() & kQuietBit) != 0;
      const bool quiet_b = (b.Significand() & kQuietBit) != 0;
      if (quiet_a != quiet_b) {
        if (quiet_b) nan = &b;
      } else if (a.Significand() != b.Significand()) {
        if (b.Significand() > a.Significand()) nan = &b;
      } else if (a.Negative()) {
        nan = &b;
      }
    }
    return Extended::FromParts(nan->Negative(), Extended::kSpecialExponent, nan->Significand() | kQuietBit);
  }
  if (ka == Kind::kInfinity || kb == Kind::kInfinity) {
    if (ka == Kind::kZero || kb == Kind::kZero) return Extended::FromParts(true, Extended::kSpecialExponent, kDefaultNaN);
    return Extended::FromParts(negative, Extended::kSpecialExponent, Extended::kIntegerBit);
  }
  if (ka == Kind::kZero || kb == Kind::kZero) return Extended::FromParts(negative, 0, 0);
  const MpfrState state;
  Mp64 x;
  Mp64 y;
  SetMagnitude(x, a);
  SetMagnitude(y, b);
  const int ternary = mpfr_mul(x, x, y, MPFR_RNDN);
  mpfr_subnormalize(x, ternary, MPFR_RNDN);
  Extended product;
  if (!PackExtended(negative, x, product)) {
    return Extended::FromParts(negative, Extended::kSpecialExponent, Extended::kIntegerBit);
  }
  return product;
}

Extended TextToNumber(std::u16string_view text) {
  Extended value;
  if (!Parse(text, DecimalMark(), value)) ThrowNotANumber(text);
  return value;
}

double StoreDouble(Extended value) {
  std::uint64_t bits = value.Negative() ? 1ULL << 63 : 0;
  switch (Classify(value)) {
    case Kind::kInfinity:
      throw EOverflow();
    case Kind::kNaN:
      // Cannot come from TextToNumber or a product of finite values; a NaN
      // stays a NaN, as the hardware store would leave it.
      return std::numeric_limits<double>::quiet_NaN();
    case Kind::kZero:
      break;
    case Kind::kFinite: {
      MpfrState state;
      Mp64 x;
      SetMagnitude(x, value);
      Mp<53> d;
      // Rounded to 53 bits in the extended range, then into the double's
      // range: the ternary value lets MPFR avoid rounding twice.
      int ternary = mpfr_set(d, x, MPFR_RNDN);
      state.SetRange(kDoubleEmin, kDoubleEmax);
      ternary = mpfr_check_range(d, ternary, MPFR_RNDN);
      mpfr_subnormalize(d, ternary, MPFR_RNDN);
      if (d.IsInf()) throw EOverflow();
      if (d.IsZero()) break;
      // value = top x 2^(e - 64); the normal biased exponent is e + 1022.
      const std::int64_t biased = d.Exp() + 1022;
      const std::uint64_t top = d.Top64();
      if (biased >= 1) {
        bits |= (static_cast<std::uint64_t>(biased) << 52) | ((top >> 11) & ((1ULL << 52) - 1));
      } else {
        bits |= top >> (12 - biased);
      }
      break;
    }
  }
  return BitCast<double>(bits);
}

numbers_detail::Digits18 numbers_detail::DecimalDigits(Extended value) {
  const std::int64_t lsb = LsbExponent(value);
  const std::int64_t log2 = lsb + 63 - std::countl_zero(value.Significand());
  // 10^(exponent - 1) <= |value| < 10^(exponent + 1): the estimate may be one short.
  std::int64_t exponent = FloorLog10Pow2(log2) + 1;
  const MpfrState state(MpfrState::Range::kWide);
  // Below 10^17 and down to 10^-9 one exact product gives the digits; its
  // exponent may need one more try when the estimate was short.
  if (exponent <= 17 && exponent >= 18 - kMaxExactPow10) {
    std::uint64_t whole;
    std::uint64_t q = ScaledToInteger(value, 18 - exponent, whole);
    if (whole >= kPow10_18) q = ScaledToInteger(value, 18 - ++exponent, whole);
    if (q == kPow10_18) return {kPow10_17, exponent + 1};
    return {q, exponent};
  }
  Mp64 x;
  SetMagnitude(x, value);
  char digits[20];
  mpfr_exp_t e;
  mpfr_get_str(digits, &e, 10, 18, x, MPFR_RNDN);
  std::uint64_t q = 0;
  for (int i = 0; i < 18; ++i) q = q * 10 + static_cast<unsigned>(digits[i] - '0');
  return {q, static_cast<std::int64_t>(e)};
}

std::string ToUtf8(std::u16string_view text) {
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

std::u16string FromUtf8(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const int length = byte < 0x80 ? 1 : (byte >> 5) == 0x6 ? 2 : (byte >> 4) == 0xE ? 3 : (byte >> 3) == 0x1E ? 4 : 0;
    char32_t code = length == 1 ? byte : length == 2 ? byte & 0x1F : length == 3 ? byte & 0x0F : byte & 0x07;
    bool valid = length != 0 && i + length <= text.size();
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      valid = (next >> 6) == 0x2;
      code = (code << 6) | (next & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    valid = valid && code >= kLeast[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    if (!valid) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    if (code >= 0x10000) {
      out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
      out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      out += static_cast<char16_t>(code);
    }
    i += length;
  }
  return out;
}

std::u16string FormatByPattern(std::u16string_view pattern, Extended value) {
  const Pattern form = ParsePattern(pattern);
  const char16_t mark = DecimalMark();
  std::u16string out;
  switch (Classify(value)) {
    case Kind::kInfinity:
      // Neither can reach a display from the lesson (stores into a double
      // reject them first); shown in the usual spelling rather than as digits.
      return value.Negative() ? u"-INF" : u"INF";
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
    if (value.Negative()) out += u'-';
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
  if (value.Negative()) out += u'-';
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
