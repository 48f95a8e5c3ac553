// Number entry and display: the lesson's tables of typed texts and shown
// values, and the exactness of conversion, rounding and digit generation
// where it is hardest (ties, long texts, the ends of the ranges, the FPU).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "numbers.h"
#include "numbers_detail.h"

namespace {

__extension__ typedef unsigned __int128 u128;
__extension__ typedef __int128 i128;

// Texts of the lesson, as it shows them.
constexpr char kNotANumberTemplate[] = "'%s' is not a valid floating point value";
constexpr char kOverflowMessage[] = "Floating point overflow";
constexpr char16_t kScreenPrefix[] = u"Сила тяжіння: ";
constexpr const char16_t* kPatterns[3] = {u"0.###", u"0.#####", u"#.#####"};

std::string Utf8(std::u16string_view text) { return numbers_detail::ToUtf8(text); }

std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

std::string NotANumberMessage(std::string_view text_utf8) {
  std::string message = kNotANumberTemplate;
  message.replace(message.find("%s"), 2, text_utf8);
  return message;
}

// Equal values and equal signs (zero has two).
::testing::AssertionResult SameExtended(Extended actual, Extended expected) {
  if (actual == expected && std::signbit(actual) == std::signbit(expected)) return ::testing::AssertionSuccess();
  char a[64];
  char e[64];
  std::snprintf(a, sizeof a, "%.21Lg", actual);
  std::snprintf(e, sizeof e, "%.21Lg", expected);
  return ::testing::AssertionFailure() << "got " << a << ", expected " << e;
}

// The text's error message, or nullopt when the text is accepted.
std::optional<std::string> ConversionError(std::u16string_view text) {
  try {
    TextToNumber(text);
  } catch (const EConvertError& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

std::optional<std::string> StoreError(Extended value) {
  try {
    StoreDouble(value);
  } catch (const EOverflow& e) {
    return std::string(e.what());
  }
  return std::nullopt;
}

// The exact decimal expansion of m x 2^e, worked out digit by digit in base
// 10^9, independently of the library.
std::string ExactDecimal(u128 m, int e) {
  constexpr std::uint64_t kBase = 1000000000;
  std::vector<std::uint64_t> limbs;  // little-endian
  for (; m != 0; m /= kBase) limbs.push_back(static_cast<std::uint64_t>(m % kBase));
  auto multiply = [&limbs](std::uint64_t factor) {
    std::uint64_t carry = 0;
    for (std::uint64_t& limb : limbs) {
      const std::uint64_t t = limb * factor + carry;
      limb = t % kBase;
      carry = t / kBase;
    }
    for (; carry != 0; carry /= kBase) limbs.push_back(carry % kBase);
  };
  int fraction_digits = 0;
  if (e >= 0) {
    for (int left = e; left > 0; left -= 29) multiply(1ULL << std::min(left, 29));
  } else {
    for (int left = -e; left > 0; left -= 13) {
      std::uint64_t p = 1;
      for (int i = 0; i < std::min(left, 13); ++i) p *= 5;
      multiply(p);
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

// 18 significant digits of an exact decimal expansion, ties to even.
numbers_detail::Digits18 RoundTo18(const std::string& exact) {
  const std::size_t point = exact.find('.');
  const auto integer_count = static_cast<std::int64_t>(point == std::string::npos ? exact.size() : point);
  std::string digits = exact;
  if (point != std::string::npos) digits.erase(point, 1);
  const std::size_t first = digits.find_first_not_of('0');
  std::string significant = digits.substr(first);
  numbers_detail::Digits18 d{0, integer_count - static_cast<std::int64_t>(first)};
  significant.resize(std::max<std::size_t>(significant.size(), 19), '0');
  for (int i = 0; i < 18; ++i) d.digits = d.digits * 10 + static_cast<std::uint64_t>(significant[i] - '0');
  const char next = significant[18];
  const bool rest = significant.find_first_not_of('0', 19) != std::string::npos;
  if (next > '5' || (next == '5' && (rest || d.digits % 2 == 1))) {
    if (++d.digits == 1000000000000000000ULL) {
      d.digits = 100000000000000000ULL;
      ++d.exponent;
    }
  }
  return d;
}

// m x 2^e, m of up to 65 bits (exact whenever the result is representable).
Extended Scaled(u128 m, int e) {
  if (m >> 64) return std::ldexp(static_cast<Extended>(static_cast<std::uint64_t>(m >> 1)), e + 1);
  return std::ldexp(static_cast<Extended>(static_cast<std::uint64_t>(m)), e);
}

// ---------------------------------------------------------------------------
// The lesson's tables, with a comma as the decimal separator.

class CommaMark : public ::testing::Test {
 protected:
  void SetUp() override {
    InitFloatingPoint();
    SetDecimalMark(u',');
  }
  void TearDown() override { SetDecimalMark(u'.'); }
};

struct DisplayRow {
  const char* value_label;
  Extended value;
  const char16_t* shown[3];  // by "0.###", "0.#####" and "#.#####"
};

TEST_F(CommaMark, DisplayTable) {
  const DisplayRow rows[] = {
      {"0, or negative zero", 0.0L, {u"0", u"0", u""}},
      {"0, or negative zero (negative)", -0.0L, {u"0", u"0", u""}},
      {"0.5", 0.5L, {u"0,5", u"0,5", u",5"}},
      {"−0.5", -0.5L, {u"-0,5", u"-0,5", u"-,5"}},
      {"0.05", 0.05L, {u"0,05", u"0,05", u",05"}},
      {"0.4905 (as a double, slightly below)", Extended{0.4905}, {u"0,49", u"0,4905", u",4905"}},
      {"12", 12.0L, {u"12", u"12", u"12"}},
      {"12.3456", 12.3456L, {u"12,346", u"12,3456", u"12,3456"}},
      {"−3", -3.0L, {u"-3", u"-3", u"-3"}},
      {"98.1", 98.1L, {u"98,1", u"98,1", u"98,1"}},
      {"1.0005 (as a double, slightly below)", Extended{1.0005}, {u"1", u"1,0005", u"1,0005"}},
      {"0.0625 (exactly representable)", 0.0625L, {u"0,063", u"0,0625", u",0625"}},
      {"0.0005", 0.0005L, {u"0,001", u"0,0005", u",0005"}},
      {"0.0004", 0.0004L, {u"0", u"0,0004", u",0004"}},
      {"0.000005", 0.000005L, {u"0", u"0,00001", u",00001"}},
      {"0.000004", 0.000004L, {u"0", u"0", u""}},
      {"1234567", 1234567.0L, {u"1234567", u"1234567", u"1234567"}},
      {"10^17", 1e17L, {u"100000000000000000", u"100000000000000000", u"100000000000000000"}},
      {"10^18", 1e18L, {u"1E18", u"1E18", u"1E18"}},
      {"10^20", 1e20L, {u"1E20", u"1E20", u"1E20"}},
      {"−9.81 × 10^20", -9.81e20L, {u"-9,81E20", u"-9,81E20", u"-9,81E20"}},
      {"123456789012345678901", 123456789012345678901.0L, {u"1,23456789012346E20", u"1,23456789012346E20", u"1,23456789012346E20"}},
  };
  for (const DisplayRow& row : rows) {
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(std::string(row.value_label) + " by " + Utf8(kPatterns[p]));
      EXPECT_EQ(Utf8(FormatByPattern(kPatterns[p], row.value)), Utf8(row.shown[p]));
    }
  }
  // A negative value that counts as zero shows no sign.
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], -0.0004L)), "0");
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[2], -0.000004L)), "");
}

enum class Outcome { kValue, kNotANumber, kBeyondDouble };

struct ConversionRow {
  const char16_t* typed;
  Outcome outcome;
  Extended value;              // kValue: once stored into a double; kBeyondDouble: as read
  const char* message;         // kNotANumber: the conversion's; kBeyondDouble: the store's
  const char16_t* mass_cell;   // shown by "0.###" after the store, if the row says
};

TEST_F(CommaMark, ConversionTable) {
  const ConversionRow rows[] = {
      {u"5", Outcome::kValue, 5.0L, nullptr, nullptr},
      {u"  5  ", Outcome::kValue, 5.0L, nullptr, nullptr},
      {u"2,5", Outcome::kValue, 2.5L, nullptr, nullptr},
      {u"2.5", Outcome::kNotANumber, 0.0L, "'2.5' is not a valid floating point value", nullptr},
      {u"+7", Outcome::kValue, 7.0L, nullptr, nullptr},
      {u"-3", Outcome::kValue, -3.0L, nullptr, nullptr},
      {u",", Outcome::kValue, 0.0L, nullptr, nullptr},
      {u"5,", Outcome::kValue, 5.0L, nullptr, nullptr},
      {u",5", Outcome::kValue, 0.5L, nullptr, nullptr},
      {u"1e3", Outcome::kValue, 1000.0L, nullptr, nullptr},
      {u"1,5E-3", Outcome::kValue, 0.0015L, nullptr, u"0,002"},
      {u"1e", Outcome::kValue, 1.0L, nullptr, nullptr},
      {u"e5", Outcome::kNotANumber, 0.0L, "'e5' is not a valid floating point value", nullptr},
      {u"1 000", Outcome::kNotANumber, 0.0L, "'1 000' is not a valid floating point value", nullptr},
      {u"- 5", Outcome::kNotANumber, 0.0L, "'- 5' is not a valid floating point value", nullptr},
      {u"\t5", Outcome::kNotANumber, 0.0L, "'\t5' is not a valid floating point value", nullptr},
      {u"abc", Outcome::kNotANumber, 0.0L, "'abc' is not a valid floating point value", nullptr},
      {u"", Outcome::kNotANumber, 0.0L, "'' is not a valid floating point value", nullptr},
      {u"1e-400", Outcome::kValue, 0.0L, nullptr, nullptr},
      {u"1e400", Outcome::kBeyondDouble, 1e400L, "Floating point overflow", nullptr},
      {u"1e4999", Outcome::kNotANumber, 0.0L, "'1e4999' is not a valid floating point value", nullptr},
      {u"1e5000", Outcome::kNotANumber, 0.0L, "'1e5000' is not a valid floating point value", nullptr},
  };
  for (const ConversionRow& row : rows) {
    SCOPED_TRACE("typed '" + Utf8(row.typed) + "'");
    const std::optional<std::string> error = ConversionError(row.typed);
    if (row.outcome == Outcome::kNotANumber) {
      EXPECT_EQ(error, std::optional<std::string>(row.message));
      continue;
    }
    ASSERT_EQ(error, std::nullopt);
    const Extended value = TextToNumber(row.typed);
    if (row.outcome == Outcome::kBeyondDouble) {
      EXPECT_TRUE(SameExtended(value, row.value));
      EXPECT_EQ(StoreError(value), std::optional<std::string>(row.message));
      continue;
    }
    // The result is the mass as the lesson keeps it, in a double.
    const double stored = StoreDouble(value);
    EXPECT_EQ(stored, static_cast<double>(row.value));
    EXPECT_EQ(std::signbit(stored), std::signbit(row.value));
    if (row.mass_cell != nullptr) {
      EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], stored)), Utf8(row.mass_cell));
    }
  }
}

struct StepRow {
  const char16_t* typed;
  const char16_t* mass_cell;   // nullptr: storing the mass overflows
  const char16_t* force_cell;  // nullptr: storing the force overflows
  const char16_t* screen;      // the line of step 4
};

TEST_F(CommaMark, WholeStepsTable) {
  const StepRow rows[] = {
      {u"5", u"5", u"49,05", u"Сила тяжіння: 49,05"},
      {u"0,05", u"0,05", u"0,4905", u"Сила тяжіння: ,4905"},
      {u"12,3456", u"12,346", u"121,11034", u"Сила тяжіння: 121,11034"},
      {u"0,4905", u"0,49", u"4,8118", u"Сила тяжіння: 4,8118"},
      {u"-3", u"-3", u"-29,43", u"Сила тяжіння: -29,43"},
      {u"0", u"0", u"0", u"Сила тяжіння: "},
      {u"0,0004", u"0", u"0,00392", u"Сила тяжіння: ,00392"},
      {u"1e20", u"1E20", u"9,81E20", u"Сила тяжіння: 9,81E20"},
      {u"1e308", u"1E308", nullptr, nullptr},
      {u"1e400", nullptr, nullptr, nullptr},
  };
  for (const StepRow& row : rows) {
    SCOPED_TRACE("typed mass '" + Utf8(row.typed) + "'");
    const Extended typed = TextToNumber(row.typed);
    if (row.mass_cell == nullptr) {
      EXPECT_EQ(StoreError(typed), std::optional<std::string>(kOverflowMessage));
      continue;
    }
    const double mass = StoreDouble(typed);
    EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], mass)), Utf8(row.mass_cell));
    const Extended product = GravityConst * Extended{mass};
    if (row.force_cell == nullptr) {
      EXPECT_EQ(StoreError(product), std::optional<std::string>(kOverflowMessage));
      continue;
    }
    const double force = StoreDouble(product);
    EXPECT_EQ(Utf8(FormatByPattern(kPatterns[1], force)), Utf8(row.force_cell));
    EXPECT_EQ(Utf8(kScreenPrefix + FormatByPattern(kPatterns[2], force)), Utf8(row.screen));
  }
}

// ---------------------------------------------------------------------------
// The decimal separator

TEST(DecimalMarkTest, PointSeparatorSwapsWhatIsAccepted) {
  SetDecimalMark(u'.');
  EXPECT_TRUE(SameExtended(TextToNumber(u"2.5"), 2.5L));
  EXPECT_EQ(ConversionError(u"2,5"), NotANumberMessage("2,5"));
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], 12.3456L)), "12.346");
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[1], -9.81e20L)), "-9.81E20");
}

TEST(DecimalMarkTest, AnyCharacterCanSeparate) {
  constexpr char16_t kArabic = u'\u066B';
  SetDecimalMark(kArabic);
  EXPECT_TRUE(SameExtended(TextToNumber(u"2\u066B5"), 2.5L));
  EXPECT_TRUE(SameExtended(TextToNumber(u"\u066B5e1"), 5.0L));
  EXPECT_EQ(ConversionError(u"2.5"), NotANumberMessage("2.5"));
  EXPECT_EQ(ConversionError(u"2,5"), NotANumberMessage("2,5"));
  EXPECT_EQ(FormatByPattern(kPatterns[2], 0.05L), u"\u066B05");
  EXPECT_EQ(FormatByPattern(kPatterns[0], 123456789012345678901.0L), u"1\u066B23456789012346E20");
  SetDecimalMark(u'.');
}

// ---------------------------------------------------------------------------
// Text to number

TEST_F(CommaMark, GrammarCornerCases) {
  struct Accepted {
    const char16_t* text;
    Extended value;
  };
  const Accepted accepted[] = {
      {u"-0", -0.0L},          {u"-,", -0.0L},         {u"+,5", 0.5L},       {u"1e+", 1.0L},
      {u"1E-", 1.0L},          {u",e5", 0.0L},         {u"5,e1", 50.0L},     {u"  -5,25e1  ", -52.5L},
      {u"007", 7.0L},          {u"0e4999", 0.0L},      {u"-1e-4999", -0.0L}, {u"1,e-0", 1.0L},
  };
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(Utf8(a.text));
    EXPECT_TRUE(SameExtended(TextToNumber(a.text), a.value));
  }
  const char16_t* const rejected[] = {
      u"+",         u"-",          u" ",       u"e",        u",,5",       u"1,2,3",    u"+-5",
      u"--5",       u"5-",         u"5+",      u"1e5e5",    u"1e+-5",     u"1e 5",     u"1 e5",
      u"5 ,",       u"0x10",       u"INF",     u"-inf",     u"NAN",       u"1_000",    u"5\t",
      u"\u00A05",   u"5\u2009",    u"\u0665",  u"\uFF15",   u"1.5",       u"5\n",      u"\u0035\u0301",
  };
  for (const char16_t* text : rejected) {
    EXPECT_EQ(ConversionError(text), NotANumberMessage(Utf8(text))) << Utf8(text);
  }
}

TEST_F(CommaMark, ExponentDigitsAreReadUntil500) {
  struct Row {
    const char16_t* text;
    std::optional<Extended> value;  // nullopt: not a number
  };
  const Row rows[] = {
      {u"1e0000000000000001", 10.0L},  // leading zeros keep the exponent below 500
      {u"1e499", 1e499L},
      {u"1e500", 1e500L},
      {u"1e0500", 1e500L},
      {u"1e5001", std::nullopt},  // stops at 500, "1" is left over
      {u"1e50000", std::nullopt},
      {u"1e-5000", std::nullopt},
      {u"1e-00004932", 1e-4932L},
      {u"1e4932", 1e4932L},
      {u"1,18e4932", 1.18e4932L},
      {u"1,19e4932", std::nullopt},  // beyond the largest extended, 1.18973e4932
      {u"0,0001e4936", 1e4932L},
      {u"1e-4999", 0.0L},
      {u"1e-400", 1e-400L},  // still an extended value; only a double store makes it zero
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(Utf8(row.text));
    if (row.value) {
      EXPECT_TRUE(SameExtended(TextToNumber(row.text), *row.value));
    } else {
      EXPECT_EQ(ConversionError(row.text), NotANumberMessage(Utf8(row.text)));
    }
  }
}

TEST_F(CommaMark, HugeDigitCountsWithCompensatingExponents) {
  const std::string zeros(4000, '0');
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("0," + zeros + "1e500")), strtold("1e-3501", nullptr)));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii(zeros + zeros + "5")), 5.0L));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("1" + zeros + "e-4000")), 1.0L));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("12" + std::string(4999, '0') + "e-4999")), 12.0L));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("-0," + zeros + zeros + "25e4999")), -strtold("2.5e-3002", nullptr)));
  // The edges of the range do not depend on how the value is spelled.
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("1" + zeros + "e932")), 1e4932L));
  EXPECT_NE(ConversionError(Ascii("1" + zeros + "e933")), std::nullopt);
  EXPECT_EQ(ConversionError(Ascii("0," + zeros + zeros + zeros + "1e-4")), std::nullopt);  // zero, no error
}

TEST_F(CommaMark, LongMantissasAgreeWithTheCLibrary) {
  // 300 significant digits at assorted magnitudes, the C library (which reads
  // with a point) as the reference.
  std::uint64_t state = 12345;
  auto next = [&state] {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<unsigned>(state >> 33);
  };
  for (int i = 0; i < 40; ++i) {
    std::string digits;
    for (int k = 0; k < 300; ++k) digits += static_cast<char>('0' + next() % 10);
    digits[0] = static_cast<char>('1' + next() % 9);
    const std::string exponent = "e" + std::to_string(static_cast<int>(next() % 9000) - 4800);
    const std::string with_point = digits.substr(0, 1) + "." + digits.substr(1) + exponent;
    const std::string with_comma = digits.substr(0, 1) + "," + digits.substr(1) + exponent;
    SCOPED_TRACE(with_comma.substr(0, 20) + "..." + exponent);
    const Extended reference = strtold(with_point.c_str(), nullptr);
    if (std::isinf(reference)) {
      EXPECT_NE(ConversionError(Ascii(with_comma)), std::nullopt);
    } else {
      EXPECT_TRUE(SameExtended(TextToNumber(Ascii(with_comma)), reference));
    }
  }
}

// Texts at, just above and just below the point halfway between two
// neighbouring extended values, written out in full (up to 11,515
// significant digits for subnormals).
struct Neighbours {
  const char* label;
  std::uint64_t lower;   // mantissa of the lower neighbour
  int lsb;               // its last bit's weight, 2^lsb
};

void PrintTo(const Neighbours& n, std::ostream* os) { *os << n.label; }

class HalfwayTexts : public ::testing::TestWithParam<Neighbours> {
 protected:
  void SetUp() override { SetDecimalMark(u'.'); }
};

// The decimal just above `exact`: a 1 after enough zeros to reach past the
// digits the parser keeps.
std::string JustAbove(const std::string& exact) {
  std::string s = exact.find('.') == std::string::npos ? exact + "." : exact;
  return s + std::string(12000, '0') + "1";
}

// The decimal just below `exact` (which is positive).
std::string JustBelow(const std::string& exact) {
  std::string s = exact;
  if (s.find('.') == std::string::npos) s += ".";
  // Subtract one unit of a far-away position: decrement the last nonzero
  // digit and fill with nines.
  std::size_t i = s.size() - 1;
  if (s[i] == '.') {
    // An integer: borrow from its digits.
    std::size_t j = i - 1;
    while (s[j] == '0') s[j--] = '9';
    --s[j];
  } else {
    --s[i];
  }
  return s + std::string(12000, '9');
}

TEST_P(HalfwayTexts, RoundToEvenAndAwayFromTheMiddle) {
  const Neighbours& n = GetParam();
  const u128 middle = 2 * u128{n.lower} + 1;
  const std::string exact = ExactDecimal(middle, n.lsb - 1);
  const Extended lower = Scaled(n.lower, n.lsb);
  const Extended upper = Scaled(u128{n.lower} + 1, n.lsb);
  const Extended even = n.lower % 2 == 0 ? lower : upper;
  auto check = [](const std::string& text, Extended expected) {
    SCOPED_TRACE(text.substr(0, 30) + "... (" + std::to_string(text.size()) + " chars)");
    if (std::isinf(expected)) {
      EXPECT_EQ(ConversionError(Ascii(text)), NotANumberMessage(text));
    } else {
      EXPECT_TRUE(SameExtended(TextToNumber(Ascii(text)), expected));
    }
  };
  check(exact, even);
  check(JustAbove(exact), upper);
  check(JustBelow(exact), lower);
  check("-" + exact, -even);
  if (n.lower != 0) check(ExactDecimal(n.lower, n.lsb), lower);
}

INSTANTIATE_TEST_SUITE_P(
    Neighbourhoods, HalfwayTexts,
    ::testing::Values(Neighbours{"one", 1ULL << 63, -63},                         // 1 + 2^-64
                      Neighbours{"one_odd", (1ULL << 63) + 1, -63},
                      Neighbours{"two_to_64", ~0ULL, 0},                          // 2^64 - 1/2
                      Neighbours{"integer_even", (1ULL << 63) + 2, 1},
                      Neighbours{"digits_300", 0xC90FDAA22168C234ULL, -400},      // ~300 digits
                      Neighbours{"digits_300_odd", 0xC90FDAA22168C235ULL, -400},
                      Neighbours{"zero_and_smallest", 0, -16445},                 // 2^-16446
                      Neighbours{"smallest_subnormals", 1, -16445},
                      Neighbours{"largest_subnormal", (1ULL << 63) - 1, -16445},  // 11,515 digits
                      Neighbours{"deep_subnormal_even", (1ULL << 63) - 2, -16445},
                      Neighbours{"smallest_normal", 1ULL << 63, -16445},
                      Neighbours{"largest_finite", ~0ULL, 16320},                 // the overflow edge
                      Neighbours{"below_largest", ~0ULL - 1, 16320}),
    [](const ::testing::TestParamInfo<Neighbours>& info) { return std::string(info.param.label); });

// The bytes are spelled out here: elsewhere the tests print texts with the
// library's own conversion.
TEST(ConversionMessage, KeepsTheWholeTextAsValidUtf8) {
  SetDecimalMark(u',');
  const struct {
    std::u16string text;
    std::string shown;
  } rows[] = {
      {u"  abc  ", "  abc  "},
      {u"п'ять", "п'ять"},
      {u"1\U0001F600", "1\xF0\x9F\x98\x80"},
      {std::u16string(u"5") + char16_t{0xD800}, "5\xEF\xBF\xBD"},           // high surrogate at the end
      {std::u16string{char16_t{0xDC00}, u'5'}, "\xEF\xBF\xBD" "5"},         // lone low surrogate
      {std::u16string{char16_t{0xD83D}, u'x', char16_t{0xDE00}}, "\xEF\xBF\xBDx\xEF\xBF\xBD"},
  };
  for (const auto& row : rows) {
    const std::optional<std::string> error = ConversionError(row.text);
    EXPECT_EQ(error, NotANumberMessage(row.shown)) << row.shown;
  }
  SetDecimalMark(u'.');
}

// ---------------------------------------------------------------------------
// Storing into a double

TEST(StoreDoubleTest, RoundsToNearestEvenAndOverflowsOnlyPastTheLargest) {
  const Extended kDblMax = std::numeric_limits<double>::max();
  const Extended kHalfUlpAtMax = std::ldexp(1.0L, 1023 - 53);
  struct Row {
    const char* label;
    Extended value;
    std::optional<double> stored;  // nullopt: overflow
  };
  const Row rows[] = {
      {"tie below goes down to even", 1.0L + std::ldexp(1.0L, -53), 1.0},
      {"tie above goes up to even", 1.0L + 3 * std::ldexp(1.0L, -53), 1.0 + std::ldexp(1.0, -51)},
      {"just above a tie", 1.0L + std::ldexp(1.0L, -53) + std::ldexp(1.0L, -63), 1.0 + std::ldexp(1.0, -52)},
      {"a hair above the largest double", std::nextafter(kDblMax + kHalfUlpAtMax, 0.0L),
       std::numeric_limits<double>::max()},
      {"halfway past the largest double", kDblMax + kHalfUlpAtMax, std::nullopt},
      {"beyond the double range", -1e400L, std::nullopt},
      {"infinity", std::numeric_limits<Extended>::infinity(), std::nullopt},
      {"subnormal, exact", 1.5L * std::ldexp(1.0L, -1070), 1.5 * std::ldexp(1.0, -1070)},
      {"half the smallest subnormal is a tie to zero", std::ldexp(1.0L, -1075), 0.0},
      {"just above it", std::nextafter(std::ldexp(1.0L, -1075), 1.0L), std::numeric_limits<double>::denorm_min()},
      {"a negative tiny value keeps its sign", -std::ldexp(1.0L, -1080), -0.0},
      {"below the extended normal range", std::numeric_limits<Extended>::denorm_min(), 0.0},
      {"negative zero", -0.0L, -0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (!row.stored) {
      EXPECT_EQ(StoreError(row.value), std::optional<std::string>(kOverflowMessage));
      continue;
    }
    const double stored = StoreDouble(row.value);
    EXPECT_EQ(stored, *row.stored);
    EXPECT_EQ(std::signbit(stored), std::signbit(*row.stored));
  }
}

// ---------------------------------------------------------------------------
// Digits and display

TEST(DecimalDigitsTest, MatchTheExactExpansionAtTheEndsOfTheRange) {
  struct Row {
    const char* label;
    std::uint64_t mantissa;
    int lsb;
  };
  const Row rows[] = {
      {"smallest subnormal", 1, -16445},
      {"largest subnormal", (1ULL << 63) - 1, -16445},
      {"smallest normal", 1ULL << 63, -16445},
      {"largest finite", ~0ULL, 16320},
      {"largest double", ((1ULL << 53) - 1) << 11, 1023 - 63},
      {"smallest double", 1ULL << 63, -1074 - 63},
      {"g", 0, 0},  // GravityConst, filled in below
      {"an odd mantissa near 1e-4000", 0xB4C1E5A4F3D2C1B7ULL, -13351},
      {"an odd mantissa near 1e4000", 0x9E3779B97F4A7C15ULL, 13225},
  };
  for (Row row : rows) {
    Extended value = Scaled(row.mantissa, row.lsb);
    if (row.mantissa == 0) {
      int exponent;
      const Extended fraction = std::frexp(GravityConst, &exponent);
      row.mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
      row.lsb = exponent - 64;
      value = GravityConst;
    }
    SCOPED_TRACE(row.label);
    const numbers_detail::Digits18 expected = RoundTo18(ExactDecimal(row.mantissa, row.lsb));
    const numbers_detail::Digits18 actual = numbers_detail::DecimalDigits(value);
    EXPECT_EQ(actual.digits, expected.digits);
    EXPECT_EQ(actual.exponent, expected.exponent);
    const numbers_detail::Digits18 negated = numbers_detail::DecimalDigits(-value);
    EXPECT_EQ(negated.digits, expected.digits);
  }
}

TEST_F(CommaMark, RoundingHalfUpAfterEighteenDigits) {
  struct Row {
    const char* label;
    Extended value;
    const char* pattern;
    const char* shown;
  };
  const Row rows[] = {
      // Below 0.0005, but 0.000499999999999999999975 has 18 digits 5000...
      {"18 digits round up to the half", 0.000499999999999999999975L, "0.###", "0,001"},
      {"18 digits stay below the half", 0.000499999999999999994L, "0.###", "0"},
      // The 19th digit is a tie: ties go to the even 18th digit.
      {"tie to even, kept", 12345678901234567.25L, "0.#####", "12345678901234567,2"},
      {"tie to even, raised", 12345678901234567.75L, "0.#####", "12345678901234567,8"},
      {"carry through the nines", 9.9995L, "0.###", "10"},
      {"carry out of the first digit", 0.9995L, "0.###", "1"},
      {"no digit kept, the next one rounds up", 0.0000095L, "0.#####", "0,00001"},
      {"no digit kept at all", 0.0000009L, "0.#####", "0"},
      {"general form carry", 9.999999999999995e20L, "0.###", "1E21"},
      {"general form, all nines", 9.99999999999999e20L, "0.###", "9,99999999999999E20"},
      {"just below 10^18 stays", 999999999999999999.4375L, "0.###", "999999999999999999"},
      {"just below 10^18 rounds to it", 999999999999999999.875L, "0.###", "1E18"},
      {"largest finite", std::numeric_limits<Extended>::max(), "0.###", "1,18973149535723E4932"},
      {"smallest subnormal", std::numeric_limits<Extended>::denorm_min(), "0.###", "0"},
      {"smallest subnormal, negative", -std::numeric_limits<Extended>::denorm_min(), "#.#####", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Utf8(FormatByPattern(Ascii(row.pattern), row.value)), row.shown);
  }
}

TEST(FormatByPatternTest, RejectsOtherPatterns) {
  for (const char16_t* pattern : {u"0.##", u"0,###", u"", u"0.###;-0.###", u"#.####"}) {
    EXPECT_THROW(FormatByPattern(pattern, 1.0L), std::invalid_argument) << Utf8(pattern);
  }
}

// ---------------------------------------------------------------------------
// g and the floating-point unit

TEST(GravityConstTest, IsTheExtendedNearestTo981) {
  // 9.81 lies in [8, 16), so GravityConst = mantissa x 2^-60; in units of
  // 2^-60 / 100, 9.81 is 981 x 2^60 and half a last bit is 50.
  int exponent;
  const Extended fraction = std::frexp(GravityConst, &exponent);
  ASSERT_EQ(exponent, 4);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const i128 excess = static_cast<i128>(mantissa) * 100 - (static_cast<i128>(981) << 60);
  EXPECT_GT(excess, 0);
  EXPECT_LT(excess, 50);
  const Extended amount = std::ldexp(static_cast<Extended>(static_cast<std::int64_t>(excess)) / 100, -60);
  EXPECT_NEAR(static_cast<double>(amount), 3.8e-19, 0.05e-19);
  SetDecimalMark(u',');
  EXPECT_TRUE(SameExtended(TextToNumber(u"9,81"), GravityConst));
  SetDecimalMark(u'.');
}

std::uint16_t ControlWord() {
  std::uint16_t cw;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  return cw;
}

void LoadControlWord(std::uint16_t cw) { __asm__ __volatile__("fldcw %0" : : "m"(cw)); }

std::uint16_t StatusFlags() {
  std::uint16_t sw;
  __asm__ __volatile__("fnstsw %0" : "=m"(sw));
  return sw & 0x3F;
}

// GravityConst x mass rounded to `bits` significant bits, from the exact
// 117-bit integer product.
Extended ExactProduct(double mass, int bits) {
  int eg;
  int em;
  const Extended fg = std::frexp(GravityConst, &eg);
  const Extended fm = std::frexp(static_cast<Extended>(mass), &em);
  const auto mg = static_cast<std::uint64_t>(std::ldexp(fg, 64));
  const auto mm = static_cast<std::uint64_t>(std::ldexp(std::fabs(fm), 64));
  u128 p = u128{mg} * mm;  // the product is p x 2^(eg + em - 128)
  int drop = 0;
  for (u128 t = p; t >> bits; t >>= 1) ++drop;
  const u128 kept = p >> drop;
  const u128 rest = p - (kept << drop);
  const u128 half = drop > 0 ? u128{1} << (drop - 1) : 0;
  u128 rounded = kept;
  if (drop > 0 && (rest > half || (rest == half && (kept & 1)))) ++rounded;
  const Extended magnitude = Scaled(rounded, eg + em - 128 + drop);
  return mass < 0 ? -magnitude : magnitude;
}

class FloatingPointUnit : public ::testing::Test {
 protected:
  void TearDown() override { InitFloatingPoint(); }
};

TEST_F(FloatingPointUnit, InitRestoresFullPrecisionFromA53BitUnit) {
  const double masses[] = {5, 0.05, 12.3456, 0.4905, -3, 1e20, 7.77e-300};
  bool some_differ = false;
  for (double mass : masses) {
    SCOPED_TRACE(mass);
    const Extended at53 = ExactProduct(mass, 53);
    const Extended at64 = ExactProduct(mass, 64);
    some_differ = some_differ || at53 != at64;
    volatile Extended g = GravityConst;
    volatile Extended m = mass;
    LoadControlWord(0x027F);  // 53-bit significands, as some environments start
    const Extended short_product = g * m;
    // The conversions do not depend on the unit's precision.
    SetDecimalMark(u',');
    const Extended parsed = TextToNumber(u"9,81");
    SetDecimalMark(u'.');
    InitFloatingPoint();
    const Extended full_product = g * m;
    EXPECT_TRUE(SameExtended(short_product, at53));
    EXPECT_TRUE(SameExtended(full_product, at64));
    EXPECT_TRUE(SameExtended(parsed, GravityConst));
    EXPECT_EQ(ControlWord(), 0x037F);
  }
  EXPECT_TRUE(some_differ);
}

TEST_F(FloatingPointUnit, ErrorsAreMaskedAndInitClearsTheirFlags) {
  InitFloatingPoint();
  volatile Extended huge = 1e4000L;
  volatile Extended zero = 0.0L;
  const Extended overflowed = huge * huge;  // would trap if overflow were unmasked
  const Extended divided = huge / zero;
  const Extended invalid = zero / zero;
  EXPECT_TRUE(std::isinf(overflowed));
  EXPECT_TRUE(std::isinf(divided));
  EXPECT_TRUE(std::isnan(invalid));
  EXPECT_NE(StatusFlags() & 0x0D, 0);  // invalid, zero divide and overflow were recorded
  InitFloatingPoint();
  EXPECT_EQ(StatusFlags(), 0);
  // Conversions raise no flags of their own, however hard the case.
  SetDecimalMark(u'.');
  TextToNumber(u"1e-4950");
  FormatByPattern(u"0.###", std::numeric_limits<Extended>::max());
  EXPECT_EQ(StoreError(1e400L), std::optional<std::string>(kOverflowMessage));
  StoreDouble(std::numeric_limits<Extended>::denorm_min());
  EXPECT_EQ(StatusFlags(), 0);
}

}  // namespace
