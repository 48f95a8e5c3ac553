// The number library's own parts checked on large seeded samples, with MPFR
// as the arithmetic: the grammar (texts laid out as a learner might type
// them, against the same value spelled for mpfr_strtofr), the cut of very
// long mantissas, and the display rule and patterns (written here a second
// time from the digits MPFR gives). The library rounds with MPFR too, so the
// rounding itself is checked against the x87 and the C library elsewhere.
//
// The seed is printed; NUMBERS_ORACLE_SEED=<n> repeats a run.

#include "numbers.h"
#include "numbers_support.h"

#include <gtest/gtest.h>

#include <cstdint>
#define MPFR_USE_INTMAX_T 1
#include <mpfr.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

// MPFR exponents count the significand as 0.1xxx, so the extended format's
// smallest subnormal 2^-16445 has exponent -16444 and its largest finite
// value exponent 16384.
constexpr mpfr_exp_t kExtendedEmin = -16444;
constexpr mpfr_exp_t kExtendedEmax = 16384;
constexpr int kMaxReported = 20;

using Rng = std::mt19937_64;

std::uint64_t BaseSeed() {
  static const std::uint64_t seed = [] {
    const char* env = std::getenv("NUMBERS_ORACLE_SEED");
    std::uint64_t s = env != nullptr ? std::strtoull(env, nullptr, 0) : 20240521;
    std::printf("numbers oracle seed %llu (set NUMBERS_ORACLE_SEED to repeat or vary)\n",
                static_cast<unsigned long long>(s));
    return s;
  }();
  return seed;
}

// Each test draws from its own stream so that one can be repeated alone.
Rng SeededRng(std::uint64_t salt) { return Rng(BaseSeed() ^ (salt * 0x9E3779B97F4A7C15ULL)); }

class Mp {
 public:
  explicit Mp(mpfr_prec_t prec) { mpfr_init2(v_, prec); }
  ~Mp() { mpfr_clear(v_); }
  Mp(const Mp&) = delete;
  Mp& operator=(const Mp&) = delete;
  operator mpfr_ptr() { return v_; }

 private:
  mpfr_t v_;
};

class Mpz {
 public:
  Mpz() { mpz_init(v_); }
  ~Mpz() { mpz_clear(v_); }
  Mpz(const Mpz&) = delete;
  Mpz& operator=(const Mpz&) = delete;
  operator mpz_ptr() { return v_; }

 private:
  mpz_t v_;
};

// x holds a value rounded to its precision in MPFR's wide default range with
// ternary value t; this rounds it once more as the IEEE format with the given
// exponent range would, gradual underflow included. False means overflow.
bool NarrowToFormat(mpfr_ptr x, int t, mpfr_exp_t emin, mpfr_exp_t emax) {
  const mpfr_exp_t savedMin = mpfr_get_emin();
  const mpfr_exp_t savedMax = mpfr_get_emax();
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  t = mpfr_check_range(x, t, MPFR_RNDN);
  mpfr_subnormalize(x, t, MPFR_RNDN);
  mpfr_set_emin(savedMin);
  mpfr_set_emax(savedMax);
  return !mpfr_inf_p(x);
}

// An extended value into MPFR, exactly.
void SetExtended(mpfr_ptr x, Extended v) {
  const long lsb = std::max<long>(v.Exponent(), 1) - 16446;
  mpfr_set_uj_2exp(x, v.Significand(), lsb, MPFR_RNDN);
  if (v.Negative()) mpfr_neg(x, x, MPFR_RNDN);
}

// A value that the extended format holds, out of MPFR.
Extended GetExtended(mpfr_ptr x) {
  if (mpfr_zero_p(x)) return mpfr_signbit(x) ? -Extended{} : Extended{};
  Mp m(64);
  mpfr_abs(m, x, MPFR_RNDN);
  const mpfr_exp_t e = mpfr_get_exp(m);
  mpfr_set_exp(m, 64);
  const Extended v = Binary(mpfr_get_uj(m, MPFR_RNDN), static_cast<int>(e - 64));
  return mpfr_signbit(x) ? -v : v;
}

// The texts involved are ASCII.
std::string Narrow(std::u16string_view s) { return std::string(s.begin(), s.end()); }
std::u16string Widen(std::string_view s) { return std::u16string(s.begin(), s.end()); }

// Counts mismatches, prints the first few in full and tells the loops when
// to stop.
class Mismatches {
 public:
  void Add(const std::string& what) {
    if (++count_ <= kMaxReported) ADD_FAILURE() << what;
  }
  bool Enough() const { return count_ >= kMaxReported; }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// Runs the call and compares its outcome with the oracle's: the value bit for
// bit, or (want empty) the error Error; anything else is reported as `what`.
template <class Error, class T, class Call, class Show>
void CompareOutcome(Mismatches& bad, const std::string& what, const std::optional<T>& want, Call call, Show show,
                    const std::string& expectedError) {
  std::string got;
  bool same;
  try {
    const T v = call();
    same = want && v == *want;
    got = show(v);
  } catch (const Error&) {
    same = !want;
    got = expectedError;
  } catch (const std::exception& e) {
    same = false;
    got = std::string("unexpected exception: ") + e.what();
  }
  if (!same)
    bad.Add(what + "\n  expected " + (want ? show(*want) : expectedError) + "\n  got      " + got);
}

// Restores the process-wide separator that the tests change.
class NumbersOracle : public ::testing::Test {
 protected:
  void TearDown() override { SetDecimalMark(u'.'); }
};

Extended RandomExtended(Rng& rng, unsigned minBiased, unsigned maxBiased) {
  const unsigned e = std::uniform_int_distribution<unsigned>(minBiased, maxBiased)(rng);
  const std::uint64_t m = rng();
  return Extended::FromParts(rng() & 1, static_cast<std::uint16_t>(e), e == 0 ? m >> 1 : m | (1ULL << 63));
}

double RandomFiniteDouble(Rng& rng, unsigned minBiased, unsigned maxBiased) {
  const std::uint64_t e = std::uniform_int_distribution<unsigned>(minBiased, maxBiased)(rng);
  const std::uint64_t bits = (rng() & 0x800FFFFFFFFFFFFFULL) | (e << 52);
  double d;
  std::memcpy(&d, &bits, sizeof d);
  return d;
}

std::string RandomDigits(Rng& rng, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// ---------------------------------------------------------------------------
// Text to number

// A text for TextToNumber and the same value spelled for mpfr_strtofr.
struct TextCase {
  std::u16string text;
  std::string mpfrText;
};

// The exact decimal expansion of a binary value: value = 0.digits × 10^point,
// no trailing zeros; digits is empty for zero.
struct Decimal {
  std::string digits;
  long point = 0;
};

Decimal ExactDecimal(mpfr_ptr v) {
  Decimal d;
  if (mpfr_zero_p(v)) return d;  // its "exponent" is the range's minimum: 5^(2^30) would follow
  Mpz m;
  mpfr_exp_t e = mpfr_get_z_2exp(m, v);
  mpz_abs(m, m);
  long scale = 0;
  if (e >= 0) {
    mpz_mul_2exp(m, m, static_cast<mp_bitcnt_t>(e));
  } else {
    Mpz five;
    mpz_ui_pow_ui(five, 5, static_cast<unsigned long>(-e));
    mpz_mul(m, m, five);
    scale = static_cast<long>(e);
  }
  std::string s(mpz_sizeinbase(m, 10) + 2, '\0');
  mpz_get_str(s.data(), 10, m);
  s.resize(std::strlen(s.c_str()));
  d.point = static_cast<long>(s.size()) + scale;
  s.erase(s.find_last_not_of('0') + 1);
  d.digits = std::move(s);
  return d;
}

// The digit string as an integer, one less; it must not be zero.
std::string Decremented(std::string s) {
  std::size_t i = s.size();
  while (s[--i] == '0') s[i] = '9';
  --s[i];
  return s;
}

// Lays out sign, digits and decimal exponent as the learner might type them:
// value = 0.digits × 10^point, the separator after `intDigits` digits (or
// none when intDigits is the whole string and noMark), blanks around it, the
// exponent letter in either case and with optional sign and leading zeros.
class TextWriter {
 public:
  TextWriter(Rng& rng, char16_t mark) : rng_(rng), mark_(mark) {}

  TextCase Write(char sign, const std::string& digits, long point, std::size_t intDigits, bool noMark) {
    const long exponent = point - static_cast<long>(intDigits);
    if (std::labs(exponent) > 4999) ADD_FAILURE() << "generator produced exponent " << exponent;
    TextCase c;
    std::string t(Chance(0.1) ? rng_() % 3 : 0, ' ');
    if (sign != 0) t += sign;
    t += digits.substr(0, intDigits);
    if (!noMark || intDigits < digits.size()) {
      t += '\x01';  // the separator, substituted below
      t += digits.substr(intDigits);
    }
    if (exponent != 0 || Chance(0.1)) {
      t += Chance(0.5) ? 'e' : 'E';
      if (exponent < 0)
        t += '-';
      else if (Chance(0.2))
        t += '+';
      if (exponent != 0 || Chance(0.5)) {
        t += std::string(Chance(0.1) ? rng_() % 3 : 0, '0');
        t += std::to_string(std::labs(exponent));
      }
    }
    t += std::string(Chance(0.1) ? rng_() % 3 : 0, ' ');
    c.text = Widen(t);
    std::replace(c.text.begin(), c.text.end(), u'\x01', mark_);

    if (sign == '-') c.mpfrText = "-";
    c.mpfrText += digits.empty() ? "0" : digits;
    c.mpfrText += "e" + std::to_string(point - static_cast<long>(digits.size()));
    return c;
  }

  // The decimal in a random layout whose written exponent stays in range.
  TextCase WriteAnyLayout(char sign, const Decimal& d) {
    const std::size_t len = d.digits.size();
    std::size_t intDigits = std::uniform_int_distribution<std::size_t>(0, std::min<std::size_t>(len, 40))(rng_);
    if (std::labs(d.point - static_cast<long>(intDigits)) > 4999) intDigits = 0;
    return Write(sign, d.digits, d.point, intDigits, false);
  }

  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Half the texts negative, a quarter with "+", a quarter unsigned.
  char RandomSign() {
    const unsigned r = rng_() % 4;
    return r == 0 ? '-' : r == 1 ? '+' : r == 2 ? '-' : 0;
  }

 private:
  Rng& rng_;
  char16_t mark_;
};

// Random digit strings of 1 to 40 digits, exponents across the whole range
// and beyond it at both ends.
void RandomTexts(Rng& rng, TextWriter& w, int count, const std::function<void(const TextCase&)>& check) {
  for (int i = 0; i < count; ++i) {
    const int len = static_cast<int>(rng() % 40) + 1;
    std::string digits = RandomDigits(rng, len);
    if (w.Chance(0.15)) digits.replace(0, rng() % digits.size(), rng() % len, '0');
    if (w.Chance(0.1)) digits.replace(rng() % digits.size(), std::string::npos, len, '0');
    digits.resize(std::min<std::size_t>(digits.size(), 40));
    const bool noMark = w.Chance(0.3);
    const std::size_t intDigits = noMark ? digits.size() : rng() % (digits.size() + 1);
    long point;
    if (w.Chance(0.35)) {
      point = static_cast<long>(intDigits) + std::uniform_int_distribution<long>(-30, 30)(rng);
    } else if (w.Chance(0.2)) {  // close to overflow or to the end of the subnormals
      point = w.Chance(0.5) ? std::uniform_int_distribution<long>(4925, 4940)(rng)
                            : std::uniform_int_distribution<long>(-4965, -4925)(rng);
    } else {
      point = std::uniform_int_distribution<long>(-4975, 4945)(rng);
    }
    point = std::clamp(point, static_cast<long>(intDigits) - 4999, static_cast<long>(intDigits) + 4999);
    check(w.Write(w.RandomSign(), digits, point, intDigits, noMark));
  }
  // Long runs of zeros before, inside and after the significant digits.
  for (int i = 0; i < count / 100; ++i) {
    const std::size_t run = rng() % 6000;
    std::string digits = std::string(run, '0') + RandomDigits(rng, static_cast<int>(rng() % 25) + 1);
    if (w.Chance(0.5)) digits += std::string(rng() % 6000, '0');
    const std::size_t intDigits = w.Chance(0.5) ? 0 : rng() % (digits.size() + 1);
    const long point = static_cast<long>(run) + std::uniform_int_distribution<long>(-4990, 4950)(rng);
    check(w.Write(w.RandomSign(), digits,
                  std::clamp(point, static_cast<long>(intDigits) - 4999, static_cast<long>(intDigits) + 4999),
                  intDigits, false));
  }
  check(w.Write(0, "", 0, 0, false));    // a lone separator
  check(w.Write('-', "", 0, 0, false));  // negative zero
}

// Texts exactly halfway between two adjacent extended values, one decimal
// unit in the last place above and below, and short truncations of them, for
// the pair (lo, next above lo); next above the largest finite value is 2^16384.
void HalfwayTexts(Rng& rng, TextWriter& w, Extended lo, bool padded,
                  const std::function<void(const TextCase&)>& check) {
  Mp hi(80), mid(80);
  if (lo == kLargest) {
    mpfr_set_ui_2exp(hi, 1, 16384, MPFR_RNDN);
  } else {
    SetExtended(hi, Up(lo));
  }
  SetExtended(mid, lo);
  mpfr_add(mid, mid, hi, MPFR_RNDN);  // exact: 80 bits hold the sum of two 64-bit neighbours
  mpfr_div_2ui(mid, mid, 1, MPFR_RNDN);

  Decimal exact = ExactDecimal(mid);
  const char sign = w.RandomSign();
  check(w.WriteAnyLayout(sign, exact));
  Decimal above = exact;
  above.digits += '1';
  check(w.WriteAnyLayout(sign, above));
  Decimal below = exact;
  below.digits = Decremented(exact.digits) + '9';
  check(w.WriteAnyLayout(sign, below));

  // Past any cut a reader may make in very long mantissas (the deepest
  // halfway points have 11,515 significant digits): trailing zeros keep the
  // tie, a far nonzero digit breaks it.
  if (padded) {
    Decimal far = exact;
    far.digits.append(12000, '0');
    check(w.WriteAnyLayout(sign, far));
    far.digits += '1';
    check(w.WriteAnyLayout(sign, far));
  }

  if (exact.digits.size() > 20) {
    Decimal cut = exact;
    const std::size_t longest = std::min<std::size_t>(40, exact.digits.size() - 1);
    cut.digits.resize(std::uniform_int_distribution<std::size_t>(17, longest)(rng));
    check(w.WriteAnyLayout(sign, cut));  // just below halfway
    std::size_t i = cut.digits.size();
    while (i > 0 && cut.digits[i - 1] == '9') cut.digits[--i] = '0';
    if (i > 0) {
      ++cut.digits[i - 1];
      check(w.WriteAnyLayout(sign, cut));  // just above halfway
    }
  }
}

// The extended values themselves, written exactly and one decimal unit off.
void ExactTexts(TextWriter& w, Extended v, const std::function<void(const TextCase&)>& check) {
  Mp x(64);
  SetExtended(x, v);
  Decimal exact = ExactDecimal(x);
  if (exact.digits.empty()) return;
  const char sign = w.RandomSign();
  check(w.WriteAnyLayout(sign, exact));
  Decimal off = exact;
  off.digits += '1';
  check(w.WriteAnyLayout(sign, off));
  off.digits = Decremented(exact.digits) + '9';
  check(w.WriteAnyLayout(sign, off));
}

// The oracle for one text; false when the value exceeds the extended range.
bool ExpectedExtended(const std::string& mpfrText, Extended& out) {
  Mp x(64);
  char* end = nullptr;
  const int t = mpfr_strtofr(x, mpfrText.c_str(), &end, 10, MPFR_RNDN);
  EXPECT_EQ(*end, '\0') << "oracle could not read " << mpfrText;
  if (!NarrowToFormat(x, t, kExtendedEmin, kExtendedEmax)) return false;
  out = GetExtended(x);
  return true;
}

TEST_F(NumbersOracle, TextToNumberIsCorrectlyRoundedToExtended) {
  // The oracle's own footing: boundary texts give the format's known values.
  Extended probe;
  ASSERT_TRUE(ExpectedExtended("3645199531882474602528405933619419816e-4987", probe));
  EXPECT_TRUE(SameExtended(probe, kSmallestSubnormal));
  ASSERT_TRUE(ExpectedExtended("1822599765941237301264202966809709908e-4987", probe));  // just below half of it
  EXPECT_TRUE(SameExtended(probe, Extended{}));
  ASSERT_TRUE(ExpectedExtended("1189731495357231765e4914", probe));
  EXPECT_TRUE(SameExtended(probe, kLargest));
  EXPECT_FALSE(ExpectedExtended("1189731495357231766e4914", probe));

  Rng rng = SeededRng(1);
  Mismatches bad;
  long checked = 0;
  auto check = [&](const TextCase& c) {
    if (bad.Enough()) return;
    ++checked;
    Extended want;
    const bool wantOk = ExpectedExtended(c.mpfrText, want);
    CompareOutcome<EConvertError>(
        bad, "TextToNumber(\"" + Narrow(c.text) + "\") mark '" + static_cast<char>(DecimalMark()) + "'",
        wantOk ? std::optional<Extended>(want) : std::nullopt, [&] { return TextToNumber(c.text); },
        Show, "EConvertError");
  };

  for (char16_t mark : {u',', u'.'}) {
    SetDecimalMark(mark);
    TextWriter w(rng, mark);
    RandomTexts(rng, w, mark == u',' ? 80000 : 30000, check);

    // Halfway cases where the texts stay short, then across the whole range
    // (up to some ten thousand digits near the subnormals).
    for (int i = 0; i < (mark == u',' ? 6000 : 2000); ++i)
      HalfwayTexts(rng, w, Magnitude(RandomExtended(rng, 16383 - 200, 16383 + 200)), i % 100 == 0, check);
    for (int i = 0; i < 200; ++i)
      HalfwayTexts(rng, w, Magnitude(RandomExtended(rng, 0, 32766)), i % 10 == 0, check);

    // The ends of the range and the binade edges, where the spacing changes.
    const Extended edges[] = {Extended{},
                              kSmallestSubnormal,
                              Up(kSmallestSubnormal),
                              Up(Up(kSmallestSubnormal)),
                              Down(Down(kSmallestNormal)),
                              Down(kSmallestNormal),
                              kSmallestNormal,
                              Down(kLargest),
                              kLargest,
                              Down(1.0),
                              1.0,
                              Down(Bits(0x3FFF - 16000, 1ULL << 63)),
                              Down(Bits(0x3FFF + 16000, 1ULL << 63)),
                              Down(Bits(0x7FFE, 0xD72CB2A95C7EF6CDULL))};  // 1e4932
    for (Extended e : edges) {
      HalfwayTexts(rng, w, e, true, check);
      ExactTexts(w, e, check);
    }
    // Written out near the edges: the overflow boundary (the largest value
    // plus half its last bit) truncated and rounded up at 40 digits, likewise
    // half of the smallest subnormal, and the smallest normal value.
    for (const char* s : {"1e4932", "1,18973149535723176502e4932", "1,189731495357231765e4932",
                          "1,189731495357231765053511589829488667966e4932",
                          "1,189731495357231765053511589829488667967e4932", "1,18973149535723177e4932",
                          "1e-4951", "1,822599765941237301264202966809709908e-4951",
                          "1,822599765941237301264202966809709909e-4951", "3,6e-4951",
                          "3,362103143112093506262678e-4932", "3,37e-4932", "1e-4999", "1e4999",
                          "0,000000000000000000000000000000000000001e-4960", "1e400", "1e-400"}) {
      std::string t = s;
      std::replace(t.begin(), t.end(), ',', static_cast<char>(mark));
      std::string m = s;
      std::replace(m.begin(), m.end(), ',', '.');
      // mpfr_strtofr reads the C locale's point, which these tests never change.
      check(TextCase{Widen(t), m});
    }
  }
  std::printf("checked %ld texts\n", checked);
  EXPECT_EQ(bad.Count(), 0);
}

// ---------------------------------------------------------------------------
// Display by pattern

// The display digits of one value, by the rule of the lesson: digits holds
// d1.. without trailing zeros (empty: the value counts as zero) and the value
// is about 0.digits × 10^E.
struct DisplayDigits {
  std::string digits;
  long E = 0;
  bool negative = false;
};

// The 18 significant digits of the value, ties to even, as MPFR gives them.
DisplayDigits EighteenDigits(Extended v) {
  DisplayDigits d;
  if (v.Significand() == 0) return d;
  Mp x(64);
  SetExtended(x, Magnitude(v));
  char buf[32];
  mpfr_exp_t e;
  mpfr_get_str(buf, &e, 10, 18, x, MPFR_RNDN);
  d.digits = buf;
  d.E = static_cast<long>(e);
  d.negative = v.Negative();
  return d;
}

// Keeps n = min(E + places, precision) digits, rounding half up on the digit
// after them; drops trailing zeros; no digits left means zero.
DisplayDigits RoundForDisplay(DisplayDigits d, long places, long precision) {
  if (d.digits.empty()) return d;
  const long n = std::min(d.E + places, precision);
  if (n < 0) {
    d.digits.clear();
  } else if (n < 18) {
    const bool up = d.digits[n] >= '5';
    d.digits.resize(n);
    if (up) {
      long i = n;
      while (i > 0 && d.digits[i - 1] == '9') d.digits[--i] = '0';
      if (i == 0) {
        d.digits = "1";
        ++d.E;
      } else {
        ++d.digits[i - 1];
      }
    }
  }
  const std::size_t last = d.digits.find_last_not_of('0');
  d.digits.resize(last == std::string::npos ? 0 : last + 1);
  if (d.digits.empty()) d = DisplayDigits{};
  return d;
}

std::string ExpectedDisplay(const char* pattern, Extended v, char mark) {
  const DisplayDigits raw = EighteenDigits(v);
  std::string out;
  if (raw.E > 18) {  // 10^18 and more: the general form, 15 digits
    const DisplayDigits d = RoundForDisplay(raw, 1L << 30, 15);
    if (d.negative) out += '-';
    out += d.digits[0];
    if (d.digits.size() > 1) out += mark + d.digits.substr(1);
    return out + "E" + std::to_string(d.E - 1);
  }
  const bool leadingZero = pattern[0] == '0';
  const long places = static_cast<long>(std::strlen(pattern)) - 2;
  const DisplayDigits d = RoundForDisplay(raw, places, 18);
  if (d.digits.empty()) return leadingZero ? "0" : "";
  if (d.negative) out += '-';
  std::string fraction;
  if (d.E > 0) {
    const std::size_t intLen = static_cast<std::size_t>(d.E);
    out += d.digits.substr(0, intLen);
    if (d.digits.size() < intLen) out += std::string(intLen - d.digits.size(), '0');
    if (d.digits.size() > intLen) fraction = d.digits.substr(intLen);
  } else {
    if (leadingZero) out += '0';
    fraction = std::string(static_cast<std::size_t>(-d.E), '0') + d.digits;
  }
  if (!fraction.empty()) out += mark + fraction;
  return out;
}

// The nearest extended value to a decimal text (MPFR syntax).
Extended NearestExtended(const std::string& s) {
  Extended v;
  ExpectedExtended(s, v);
  return v;
}

TEST_F(NumbersOracle, FormatByPatternFollowsTheDisplayDigitRule) {
  // The oracle's own footing, from the lesson's display table.
  EXPECT_EQ(ExpectedDisplay("0.###", 0.4905, ','), "0,49");
  EXPECT_EQ(ExpectedDisplay("#.#####", 0.0625, ','), ",0625");
  EXPECT_EQ(ExpectedDisplay("0.###", 0.0005, ','), "0,001");
  EXPECT_EQ(ExpectedDisplay("0.#####", -0.000004, ','), "0");
  EXPECT_EQ(ExpectedDisplay("0.#####", Bits(0x4041, 0xD629D3F025E6CD87ULL), ','), "1,23456789012346E20");
  EXPECT_EQ(ExpectedDisplay("0.###", 1e17, ','), "100000000000000000");

  Rng rng = SeededRng(3);
  Mismatches bad;
  long checked = 0;
  auto check = [&](Extended v) {
    if (bad.Enough()) return;
    ++checked;
    const char mark = (rng() & 1) ? ',' : '.';
    SetDecimalMark(static_cast<char16_t>(mark));
    for (const char* pattern : {"0.###", "0.#####", "#.#####"}) {
      const std::string want = ExpectedDisplay(pattern, v, mark);
      std::string got;
      try {
        got = Narrow(FormatByPattern(Widen(pattern), v));
      } catch (const std::exception& e) {
        got = std::string("exception: ") + e.what();
      }
      if (got != want)
        bad.Add(std::string("FormatByPattern(\"") + pattern + "\", " +  Show(v) + ") mark '" + mark +
                "'\n  expected \"" + want + "\"\n  got      \"" + got + "\"");
    }
  };
  auto checkNeighbours = [&](Extended v, int ulps) {
    check(v);
    // Away from zero and towards it; zero itself has no such neighbours here.
    if (v.Significand() == 0) return;
    Extended up = v, down = v;
    for (int i = 0; i < ulps; ++i) {
      check(up = Up(up));
      if (down.Significand() > 1) check(down = Down(down));
    }
  };
  auto checkDoubleNeighbours = [&](double v, int ulps) {
    check(v);
    double up = v, down = v;
    for (int i = 0; i < ulps; ++i) {
      check(up = std::nextafter(up, INFINITY));
      check(down = std::nextafter(down, -INFINITY));
    }
  };
  auto sign = [&]() { return (rng() & 1) ? "-" : ""; };

  // Random encodings over every exponent, and over those that show digits.
  for (int i = 0; i < 25000; ++i) check(RandomExtended(rng, 0, 32766));
  for (int i = 0; i < 25000; ++i) check(RandomFiniteDouble(rng, 0, 2046));
  for (int i = 0; i < 25000; ++i) check(RandomExtended(rng, 16383 - 25, 16383 + 66));
  for (int i = 0; i < 25000; ++i) check(RandomFiniteDouble(rng, 1023 - 25, 1023 + 66));

  // Near powers of ten and just below them, where a carry adds a digit.
  for (int k = -10; k <= 25; ++k) {
    const std::string p = std::to_string(k);
    checkNeighbours(NearestExtended("1e" + p), 3);
    checkNeighbours(NearestExtended("9999999999999999995e" + std::to_string(k - 19)), 3);
    checkNeighbours(NearestExtended("999999999999999995e" + std::to_string(k - 18)), 3);
    checkDoubleNeighbours(StoreDouble(NearestExtended("1e" + p)), 2);
    for (int places : {3, 5}) checkNeighbours(NearestExtended("9995e" + std::to_string(k - places - 1)), 2);
  }

  // Displayed digits ending on a 5: exactly representable ones (M / 2^(D+1)
  // with M odd ends in 5 in the place after the last shown), the nearest
  // values to decimal ones, and their neighbours.
  for (int i = 0; i < 5000; ++i) {
    for (int places : {3, 5}) {
      const std::uint64_t m = (rng() >> (rng() % 60)) | 1;
      const Extended positive = Binary(m, -(places + 1));
      const Extended exact = sign()[0] ? -positive : positive;
      checkNeighbours(exact, 1);
      checkDoubleNeighbours(StoreDouble(exact), 1);
      const std::string text = sign() + RandomDigits(rng, static_cast<int>(rng() % 12) + 1) + "." +
                               RandomDigits(rng, places) + "5";
      checkNeighbours(NearestExtended(text), 2);
      checkDoubleNeighbours(StoreDouble(NearestExtended(text)), 2);
    }
  }

  // Ties of the 18-digit rounding: M / 2^j whose exact decimal has 19
  // significant digits ending in 5, and integers of 19 digits ending in 5
  // (shown by the 15-digit general form, so the two roundings meet).
  for (int i = 0; i < 5000; ++i) {
    // j up to 8 puts the tie among the shown digits; larger j only in the
    // hidden ones, which still must not disturb the display.
    const int j = static_cast<int>(rng() % (i % 4 == 0 ? 27 : 8)) + 1;
    std::uint64_t five = 1;
    for (int k = 0; k < j; ++k) five *= 5;
    const std::uint64_t lo = (1000000000000000000ULL + five - 1) / five, hi = 10000000000000000000ULL / five - 1;
    if (lo >= hi) continue;
    const std::uint64_t m = std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng) | 1;
    checkNeighbours(Binary(m, -j), 1);
    std::string n = "1" + RandomDigits(rng, 18);
    n[18] = '5';
    if (rng() % 2) n.replace(15, 3, rng() % 2 ? "499" : "500");
    checkNeighbours(NearestExtended(sign() + n), 1);
  }

  // The 15-digit rounding of the general form over its whole range.
  for (int i = 0; i < 3000; ++i) {
    const std::string text =
        sign() + RandomDigits(rng, 15) + "5e" + std::to_string(std::uniform_int_distribution<int>(3, 4915)(rng));
    checkNeighbours(NearestExtended(text), 1);
  }

  std::printf("checked %ld values, three patterns each\n", checked);
  EXPECT_EQ(bad.Count(), 0);
}

}  // namespace

namespace {

// MPFR keeps its exponent range and flags per thread; the library must
// neither depend on whatever they are nor leave them changed.
TEST(MpfrStateTest, TheLibraryLeavesRangeAndFlagsAsItFoundThem) {
  const mpfr_exp_t emin = mpfr_get_emin();
  const mpfr_exp_t emax = mpfr_get_emax();
  const mpfr_flags_t flags = mpfr_flags_save();
  // Someone else's narrow range, and a flag of theirs.
  mpfr_set_emin(-100);
  mpfr_set_emax(100);
  mpfr_flags_clear(MPFR_FLAGS_ALL);
  mpfr_flags_set(MPFR_FLAGS_DIVBY0);
  SetDecimalMark(u'.');
  EXPECT_TRUE(SameExtended(TextToNumber(u"12.3456"), Bits(0x4002, 0xC58793DD97F62B6BULL)));
  EXPECT_TRUE(SameExtended(TextToNumber(u"1e400"), Bits(0x452F, 0xDA763FC8CB9FF9E6ULL)));
  EXPECT_TRUE(SameExtended(TextToNumber(u"1e-4950"), Bits(0x0000, 0x0000000000000003ULL)));  // 2.74 of the smallest
  EXPECT_THROW(StoreDouble(TextToNumber(u"1e400")), EOverflow);
  EXPECT_EQ(StoreDouble(TextToNumber(u"1e-320")), std::strtod("1e-320", nullptr));
  EXPECT_TRUE(SameExtended(kLargest * 2.0, kInfinity));
  EXPECT_TRUE(SameExtended(kSmallestNormal * 0.5, Bits(0x0000, 1ULL << 62)));
  EXPECT_EQ(FormatByPattern(u"0.###", TextToNumber(u"1e4000")), u"1E4000");
  EXPECT_EQ(FormatByPattern(u"0.#####", 0.4905), u"0.4905");
  EXPECT_EQ(mpfr_get_emin(), -100);
  EXPECT_EQ(mpfr_get_emax(), 100);
  EXPECT_EQ(mpfr_flags_save(), MPFR_FLAGS_DIVBY0);
  mpfr_set_emin(emin);
  mpfr_set_emax(emax);
  mpfr_flags_restore(flags, MPFR_FLAGS_ALL);
}

}  // namespace
