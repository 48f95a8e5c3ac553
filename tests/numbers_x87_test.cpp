// The number library against the hardware it stands in for: the x87 unit at
// 64-bit precision and the C library's long double conversions, bit for bit,
// on seeded random cases with halfway and subnormal ones among them. Built
// only where long double is the x87 extended format (amd64, i386, and
// 64-bit Windows with MinGW-w64). The C library is compared only where it is
// glibc: MinGW-w64's strtold, for one, rounds some halfway subnormal texts
// (1.5, 3.5 and 7.5 x 2^-16445) to 2^-16382.
//
// The seed is printed; NUMBERS_X87_SEED=<n> repeats a run.

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "numbers.h"
#include "numbers_detail.h"
#include "numbers_support.h"
#include "x87_bits.h"

static_assert(LDBL_MANT_DIG == 64 && LDBL_MAX_EXP == 16384 && LDBL_MIN_EXP == -16381,
              "this test compares with the x87 extended format");

namespace {

constexpr int kMaxReported = 20;

std::uint64_t Seed() {
  static const std::uint64_t seed = [] {
    const char* env = std::getenv("NUMBERS_X87_SEED");
    const std::uint64_t s = env != nullptr ? std::strtoull(env, nullptr, 0) : 20261222;
    std::printf("numbers x87 seed %llu (set NUMBERS_X87_SEED to repeat or vary)\n", static_cast<unsigned long long>(s));
    return s;
  }();
  return seed;
}

using Rng = std::mt19937_64;

// Each test draws from its own stream so that one can be repeated alone.
Rng SeededRng(std::uint64_t salt) { return Rng(Seed() ^ (salt * 0x9E3779B97F4A7C15ULL)); }

std::string ShowDouble(double d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%016llx (%.17g)", static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(d)), d);
  return buf;
}

// Counts mismatches and prints the first few in full.
class Mismatches {
 public:
  void Add(const std::string& what) {
    if (++count_ <= kMaxReported) ADD_FAILURE() << what;
  }
  int Count() const { return count_; }

 private:
  int count_ = 0;
};

// The x87 at 64-bit significands, rounding to nearest, everything masked, for
// the test's duration; the control word is put back afterwards.
class X87 : public ::testing::Test {
 protected:
  void SetUp() override {
    __asm__ __volatile__("fnstcw %0" : "=m"(saved_));
    const std::uint16_t cw = 0x037F;
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(cw));
    SetDecimalMark(u',');
  }
  void TearDown() override {
    __asm__ __volatile__("fnclex\n\tfldcw %0" : : "m"(saved_));
    SetDecimalMark(u'.');
    std::printf("%ld cases\n", cases_);
    EXPECT_EQ(bad_.Count(), 0);
  }

  Mismatches bad_;
  long cases_ = 0;

 private:
  std::uint16_t saved_ = 0;
};

// Any encoding with the given biased exponents; the integer bit follows the
// exponent so that every value is canonical.
Extended RandomExtended(Rng& rng, unsigned min_biased, unsigned max_biased) {
  const auto e = static_cast<std::uint16_t>(std::uniform_int_distribution<unsigned>(min_biased, max_biased)(rng));
  const std::uint64_t m = rng();
  return Extended::FromParts(rng() & 1, e, e == 0 ? m >> 1 : m | (1ULL << 63));
}

// Significands with long runs of equal bits, where ties and carries live.
std::uint64_t PatternedSignificand(Rng& rng) {
  const int ones = static_cast<int>(rng() % 64);
  std::uint64_t m = ones == 0 ? 0 : ~0ULL >> (64 - ones);
  m <<= rng() % 64;
  return (m ^ (rng() & (rng() & rng()))) | (1ULL << 63);
}

// ---------------------------------------------------------------------------
// The product and the widening

TEST_F(X87, ProductAndWideningAreTheHardwares) {
  Rng rng = SeededRng(1);
  auto check = [&](Extended a, Extended b) {
    ++cases_;
    volatile long double x = ToHardware(a);
    volatile long double y = ToHardware(b);
    const Extended want = FromHardware(x * y);
    const Extended got = a * b;
    if (!(got == want)) bad_.Add(Show(a) + " x " + Show(b) + "\n  x87 " + Show(want) + "\n  ours " + Show(got));
  };
  for (int i = 0; i < 150000; ++i) check(RandomExtended(rng, 0, 32766), RandomExtended(rng, 0, 32766));
  // Exponents whose sum lands near overflow or among the subnormals, where the
  // result is rounded to fewer bits.
  for (int i = 0; i < 150000; ++i) {
    const Extended a = RandomExtended(rng, 1, 32766);
    const int target = i % 2 == 0 ? 16383 + 16384 - static_cast<int>(rng() % 4)
                                  : 16383 - 16382 - static_cast<int>(rng() % 70);
    const int e = std::clamp(target + 16383 - a.Exponent(), 0, 32766);
    check(a, Extended::FromParts(rng() & 1, static_cast<std::uint16_t>(e), rng() | (e == 0 ? 0 : 1ULL << 63)));
  }
  // Ties: a significand of 1.5 (or 1.25) times an odd one leaves exactly half a
  // last bit in many products; patterned significands carry far.
  for (int i = 0; i < 100000; ++i) {
    const std::uint64_t small = i % 2 == 0 ? 0xC000000000000000ULL : 0xA000000000000000ULL;
    const auto e = static_cast<std::uint16_t>(16383 + static_cast<int>(rng() % 200) - 100);
    check(Extended::FromParts(rng() & 1, e, rng() | 1 | (1ULL << 63)), Extended::FromParts(false, 16383, small));
    check(Extended::FromParts(false, e, PatternedSignificand(rng)), Extended::FromParts(rng() & 1, 16383, PatternedSignificand(rng)));
  }
  // The lesson's own product: g times masses stored as doubles.
  for (int i = 0; i < 100000; ++i) check(GravityConst, std::bit_cast<double>(rng()));
  // Zeros, infinities and NaNs, quiet and signalling, of both signs.
  const Extended specials[] = {Extended{},        -Extended{},        kInfinity,
                               -kInfinity,        Bits(0x7FFF, 0xC000000000000000ULL), Bits(0xFFFF, 0xC000000000000000ULL),
                               Bits(0xFFFF, 0xA000000000000000ULL),
                               Bits(0xFFFF, 0xC000000000000001ULL), Bits(0x7FFF, 0xA000000000000000ULL),
                               Bits(0xFFFF, 0x8000000000000001ULL), Bits(0x7FFF, 0xFFFFFFFFFFFFFFFFULL),
                               kSmallestSubnormal, kLargest,          1.0};
  for (Extended a : specials)
    for (Extended b : specials) check(a, b);

  // Widening: every class of double, subnormals and NaNs included.
  auto widen = [&](double d) {
    ++cases_;
    volatile double v = d;
    const Extended want = FromHardware(static_cast<long double>(v));
    const Extended got = d;
    if (!(got == want)) bad_.Add("widening " + ShowDouble(d) + "\n  x87 " + Show(want) + "\n  ours " + Show(got));
  };
  for (int i = 0; i < 100000; ++i) widen(std::bit_cast<double>(rng()));
  for (int i = 0; i < 50000; ++i) widen(std::bit_cast<double>(rng() & 0x800FFFFFFFFFFFFFULL));  // subnormal
  for (int i = 0; i < 1000; ++i) widen(std::bit_cast<double>(rng() | 0x7FF0000000000000ULL));   // NaN, infinity
}

// ---------------------------------------------------------------------------
// Storing into a double

TEST_F(X87, StoreDoubleIsTheHardwaresStore) {
  Rng rng = SeededRng(2);
  auto check = [&](Extended v) {
    ++cases_;
    volatile long double x = ToHardware(v);
    const double want = static_cast<double>(x);
    std::string got;
    bool same;
    try {
      const double d = StoreDouble(v);
      same = std::bit_cast<std::uint64_t>(d) == std::bit_cast<std::uint64_t>(want);
      got = ShowDouble(d);
    } catch (const EOverflow&) {
      same = std::isinf(want);
      got = "EOverflow";
    }
    if (!same) bad_.Add("StoreDouble(" + Show(v) + ")\n  x87  " + ShowDouble(want) + "\n  ours " + got);
  };
  for (int i = 0; i < 60000; ++i) check(RandomExtended(rng, 0, 32766));
  // Around the double range, its subnormals and beyond both ends.
  for (int i = 0; i < 150000; ++i) check(RandomExtended(rng, 16383 - 1100, 16383 + 1030));
  // Halfway between neighbouring doubles (exact in extended) and one extended
  // bit either side, normal and subnormal.
  auto halfway = [&](double lo) {
    const double next = std::nextafter(lo, INFINITY);
    const long double hi = std::isinf(next) ? 0x1p1024L : next;
    const Extended mid = FromHardware((static_cast<long double>(lo) + hi) / 2);
    for (Extended v : {mid, Down(mid), Up(mid)}) {
      check(v);
      check(-v);
    }
  };
  for (int i = 0; i < 20000; ++i) halfway(std::fabs(std::bit_cast<double>(rng() & 0x7FEFFFFFFFFFFFFFULL)));
  for (int i = 0; i < 10000; ++i) halfway(std::bit_cast<double>(rng() & 0x000FFFFFFFFFFFFFULL));
  halfway(DBL_MAX);  // its tie rounds to 2^1024
  for (Extended v : {Extended{}, -Extended{}, kInfinity, -kInfinity, kLargest, kSmallestSubnormal}) check(v);
}

// ---------------------------------------------------------------------------
// Text to number

// The same decimal as the learner may type it (random blanks, sign, layout,
// exponent letter) and as strtold reads it.
struct Texts {
  std::u16string typed;
  std::string normal;
};

// value = 0.digits x 10^point; the separator after `integer_digits` digits.
Texts Write(Rng& rng, bool negative, const std::string& digits, long point, std::size_t integer_digits) {
  const long exponent = point - static_cast<long>(integer_digits);
  std::string t(rng() % 8 == 0 ? rng() % 3 : 0, ' ');
  t += negative ? "-" : rng() % 4 == 0 ? "+" : "";
  t += digits.substr(0, integer_digits);
  if (integer_digits < digits.size() || digits.empty() || rng() % 4 == 0) t += ',' + digits.substr(integer_digits);
  if (exponent != 0 || rng() % 8 == 0) {
    t += rng() % 2 ? 'e' : 'E';
    t += exponent < 0 ? "-" : rng() % 4 == 0 ? "+" : "";
    if (exponent != 0 || rng() % 2) t += std::string(rng() % 8 == 0 ? rng() % 3 : 0, '0') + std::to_string(std::labs(exponent));
  }
  t += std::string(rng() % 8 == 0 ? rng() % 3 : 0, ' ');
  Texts out{std::u16string(t.begin(), t.end()), negative ? "-" : ""};
  out.normal += (digits.empty() ? "0" : digits) + "e" + std::to_string(point - static_cast<long>(digits.size()));
  return out;
}

// The decimal in a layout whose written exponent stays within what the
// grammar reads (up to 4999 in magnitude).
Texts WriteAnyLayout(Rng& rng, bool negative, const std::string& digits, long point) {
  std::size_t integer_digits = rng() % (std::min<std::size_t>(digits.size(), 40) + 1);
  if (std::labs(point - static_cast<long>(integer_digits)) > 4999) integer_digits = 0;
  return Write(rng, negative, digits, point, integer_digits);
}

std::string RandomDigits(Rng& rng, std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; ++i) s += static_cast<char>('0' + rng() % 10);
  return s;
}

// The exact decimal of a positive value as digits and point: 0.digits x 10^point.
void ToDigits(const std::string& exact, std::string& digits, long& point) {
  const std::size_t dot = exact.find('.');
  digits = exact;
  point = static_cast<long>(dot == std::string::npos ? exact.size() : dot);
  if (dot != std::string::npos) digits.erase(dot, 1);
  const std::size_t first = digits.find_first_not_of('0');
  digits.erase(0, first);
  point -= static_cast<long>(first);
}

TEST_F(X87, TextToNumberIsStrtold) {
#ifndef __GLIBC__
  GTEST_SKIP() << "The C library is a reference only where it is glibc";
#endif
  Rng rng = SeededRng(3);
  auto check = [&](const Texts& t) {
    ++cases_;
    errno = 0;
    const long double reference = std::strtold(t.normal.c_str(), nullptr);
    const bool overflow = std::isinf(reference);
    std::string got;
    bool same;
    try {
      const Extended v = TextToNumber(t.typed);
      same = !overflow && v == FromHardware(reference);
      got = Show(v);
    } catch (const EConvertError&) {
      same = overflow;
      got = "EConvertError";
    }
    if (!same) {
      bad_.Add("TextToNumber(\"" + ToUtf8(t.typed.substr(0, 80)) + "\") against strtold(\"" +
               t.normal.substr(0, 80) + "\")\n  strtold " + (overflow ? "overflow" : Show(FromHardware(reference))) +
               "\n  ours    " + got);
    }
  };
  // Short texts, as typed into the lesson, where the exact shortcuts work.
  for (int i = 0; i < 150000; ++i) {
    const std::string digits = RandomDigits(rng, rng() % 20 + 1);
    check(Write(rng, rng() & 1, digits, static_cast<long>(rng() % 60) - 30, rng() % (digits.size() + 1)));
  }
  // Up to 40 digits anywhere in the range and beyond both ends.
  for (int i = 0; i < 150000; ++i) {
    std::string digits = RandomDigits(rng, rng() % 40 + 1);
    if (rng() % 8 == 0) digits.replace(rng() % digits.size(), std::string::npos, digits.size(), '0');
    const long point = i % 4 == 0 ? std::uniform_int_distribution<long>(-4965, -4925)(rng)
                       : i % 4 == 1 ? std::uniform_int_distribution<long>(4925, 4940)(rng)
                                    : std::uniform_int_distribution<long>(-4975, 4945)(rng);
    check(WriteAnyLayout(rng, rng() & 1, digits, point));
  }
  // Long mantissas of 300 digits.
  for (int i = 0; i < 2000; ++i) {
    check(WriteAnyLayout(rng, rng() & 1, RandomDigits(rng, 300), std::uniform_int_distribution<long>(-4950, 4933)(rng)));
  }
  // Exactly halfway between neighbouring extended values, and the shortest
  // texts just above and below: at short lengths, in the subnormals and at
  // the overflow edge.
  auto halfway = [&](Extended lo) {
    std::string digits;
    long point;
    ToDigits(ExactDecimal(lo.Significand(), std::max<int>(lo.Exponent(), 1) - 16446, true), digits, point);
    const bool negative = rng() & 1;
    check(WriteAnyLayout(rng, negative, digits, point));
    check(WriteAnyLayout(rng, negative, digits + "1", point));
    std::string below = digits;
    std::size_t k = below.size();
    while (below[--k] == '0') below[k] = '9';
    --below[k];
    check(WriteAnyLayout(rng, negative, below + "9", point));
  };
  for (int i = 0; i < 20000; ++i) halfway(Magnitude(RandomExtended(rng, 16383 - 80, 16383 + 80)));
  for (int i = 0; i < 300; ++i) halfway(Magnitude(RandomExtended(rng, 0, 3)));
  for (Extended e : {Extended{}, kSmallestSubnormal, Down(kSmallestNormal), kSmallestNormal, Down(kLargest), kLargest}) {
    halfway(e);
  }
}

// ---------------------------------------------------------------------------
// The display digits

TEST_F(X87, EighteenDigitsAreSnprintfs) {
#ifndef __GLIBC__
  GTEST_SKIP() << "The C library is a reference only where it is glibc";
#endif
  Rng rng = SeededRng(4);
  auto check = [&](Extended v) {
    if (v.Significand() == 0 || v.Exponent() == Extended::kSpecialExponent) return;
    ++cases_;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.17Le", std::fabs(ToHardware(v)));
    std::uint64_t digits = static_cast<std::uint64_t>(buf[0] - '0');
    for (int i = 2; i < 19; ++i) digits = digits * 10 + static_cast<std::uint64_t>(buf[i] - '0');
    const long exponent = std::strtol(buf + 20, nullptr, 10) + 1;
    const numbers_detail::Digits18 got = numbers_detail::DecimalDigits(v);
    if (got.digits != digits || got.exponent != exponent) {
      bad_.Add("digits of " + Show(v) + "\n  snprintf " + buf + "\n  ours     0." + std::to_string(got.digits) + "e" +
               std::to_string(got.exponent));
    }
  };
  for (int i = 0; i < 60000; ++i) check(RandomExtended(rng, 0, 32766));
  // Where the lesson's values lie, and the doubles it stores.
  for (int i = 0; i < 150000; ++i) check(RandomExtended(rng, 16383 - 40, 16383 + 70));
  for (int i = 0; i < 50000; ++i) check(std::bit_cast<double>(rng() & 0x7FFFFFFFFFFFFFFFULL));
  // Ties at the 19th digit: m x 2^-j whose exact decimal has 19 digits ending
  // in 5, and the neighbours of each.
  for (int i = 0; i < 40000; ++i) {
    const int j = static_cast<int>(rng() % 8) + 1;
    std::uint64_t five = 1;
    for (int k = 0; k < j; ++k) five *= 5;
    const std::uint64_t lo = (1000000000000000000ULL + five - 1) / five;
    const std::uint64_t hi = 10000000000000000000ULL / five - 1;
    const Extended tie = Binary(std::uniform_int_distribution<std::uint64_t>(lo, hi)(rng) | 1, -j);
    check(tie);
    check(Up(tie));
    check(Down(tie));
  }
  for (Extended v : {kSmallestSubnormal, Down(kSmallestNormal), kSmallestNormal, kLargest, GravityConst}) check(v);
}

}  // namespace
