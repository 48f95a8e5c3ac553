// Number entry and display: the lesson's tables of typed texts and shown
// values, and the exactness of conversion, the product, rounding and digit
// generation where it is hardest (ties, long texts, the ends of the ranges,
// NaNs), on every processor alike.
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
#include "numbers_support.h"

namespace {

// Texts of the lesson, as it shows them.
constexpr char kNotANumberTemplate[] = "'%s' is not a valid floating point value";
// The tests expect this text for a mass and for a force that do not fit a double; both are stored
// through StoreDouble, so one message serves both.
constexpr char kOverflowMessage[] = "Floating point overflow";
constexpr char16_t kScreenPrefix[] = u"Сила тяжіння: ";
// The order is shared with DisplayRow::shown, which is read by the same index. WholeStepsTable
// uses entry 0 for the mass, entry 1 for the force and entry 2 for the screen line, so reordering
// would break those tests.
constexpr const char16_t* kPatterns[3] = {u"0.###", u"0.#####", u"#.#####"};

// Shown texts are compared after this conversion, so a failure prints readable text instead of a
// list of UTF-16 units.
std::string Utf8(std::u16string_view text) { return ToUtf8(text); }

// Widens each char by itself, so it is right for ASCII only: a multi-byte UTF-8 character would
// turn into several wrong units. Callers pass digits, signs, marks and patterns.
std::u16string Ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

// Puts the text in place of the two characters "%s" with a string replace, not printf. The view's
// own length counts, so a text with an embedded NUL stays whole, as the "5\0x" row of the message
// test needs.
std::string NotANumberMessage(std::string_view text_utf8) {
  std::string message = kNotANumberTemplate;
  message.replace(message.find("%s"), 2, text_utf8);
  return message;
}

// The text's error message, or nullopt when the text is accepted.
std::optional<std::string> ConversionError(std::u16string_view text) {
  try {
    // The value is dropped because only the throw matters here. An exception of another type is
    // not caught and fails the calling test.
    TextToNumber(text);
  } catch (const EConvertError& e) {
    return e.Message();
  }
  return std::nullopt;
}

// The counterpart of ConversionError for the second stage: a value that was read successfully can
// still be too large for a double. Gives the overflow message, or nullopt when the store succeeds.
std::optional<std::string> StoreError(Extended value) {
  try {
    StoreDouble(value);
  } catch (const EOverflow& e) {
    return e.Message();
  }
  return std::nullopt;
}

// 18 significant digits of an exact decimal expansion, ties to even.
numbers_detail::Digits18 RoundTo18(const std::string& exact) {
  // The rounding works on decimal text alone, so it can serve as a reference for DecimalDigits
  // without sharing any arithmetic with it.
  const std::size_t point = exact.find('.');
  const auto integer_count = static_cast<std::int64_t>(point == std::string::npos ? exact.size() : point);
  std::string digits = exact;
  if (point != std::string::npos) digits.erase(point, 1);
  // The value must not be zero: with no nonzero digit, first would be npos and substr would throw.
  const std::size_t first = digits.find_first_not_of('0');
  std::string significant = digits.substr(first);
  // The exponent is the one that goes with a value written as 0.ddd x 10^exponent. For "12.5" it
  // is 2 - 0 = 2; for "0.05" the digits are "005", one of them before the point and two of them
  // leading zeros, so it is 1 - 2 = -1.
  numbers_detail::Digits18 d{0, integer_count - static_cast<std::int64_t>(first)};
  // Short expansions are padded to 19 digits so that the digit after the 18th, read below, exists.
  significant.resize(std::max<std::size_t>(significant.size(), 19), '0');
  for (int i = 0; i < 18; ++i) d.digits = d.digits * 10 + static_cast<std::uint64_t>(significant[i] - '0');
  const char next = significant[18];
  // Whether anything nonzero follows the 19th digit. This separates a true tie from a value just
  // above one, which must go up even when the 18th digit is even.
  const bool rest = significant.find_first_not_of('0', 19) != std::string::npos;
  if (next > '5' || (next == '5' && (rest || d.digits % 2 == 1))) {
    // Eighteen nines carry into a 19th digit. The mantissa goes back to 10^17 and the exponent
    // takes the factor of ten: (2^64 - 1) x 2^-64 is 0.999..., with 19 nines, and becomes 10^17
    // with exponent 1 instead of 0.
    if (++d.digits == 1000000000000000000ULL) {
      d.digits = 100000000000000000ULL;
      ++d.exponent;
    }
  }
  return d;
}

// ---------------------------------------------------------------------------
// The lesson's tables, with a comma as the decimal separator.

class CommaMark : public ::testing::Test {
 protected:
  // The decimal mark is state of the library that outlives a test, and TextToNumber and
  // FormatByPattern both follow it. Setting it before each test and putting the point back
  // afterwards keeps the tests independent of their order.
  void SetUp() override { SetDecimalMark(u','); }
  void TearDown() override { SetDecimalMark(u'.'); }
};

// One value and its text under each of the three patterns; the label only names the row in a
// failure.
struct DisplayRow {
  const char* value_label;
  Extended value;
  const char16_t* shown[3];  // by "0.###", "0.#####" and "#.#####"
};

// The rows fix several rules. The exact tie 0.0625 rounds up to 0,063, while 0.4905 as a double
// lies slightly below its decimal and gives 0,49. 10^17 still shows all its digits. From 10^18 on
// the pattern no longer matters: the text has an exponent and at most 15 significant digits, so
// 123456789012345678901 becomes 1,23456789012346E20.
TEST_F(CommaMark, DisplayTable) {
  const DisplayRow rows[] = {
      {"0, or negative zero", 0.0, {u"0", u"0", u""}},
      {"0, or negative zero (negative)", -0.0, {u"0", u"0", u""}},
      {"0.5", 0.5, {u"0,5", u"0,5", u",5"}},
      {"−0.5", -0.5, {u"-0,5", u"-0,5", u"-,5"}},
      {"0.05", Bits(0x3FFA, 0xCCCCCCCCCCCCCCCDULL), {u"0,05", u"0,05", u",05"}},
      {"0.4905 (as a double, slightly below)", Extended{0.4905}, {u"0,49", u"0,4905", u",4905"}},
      {"12", 12.0, {u"12", u"12", u"12"}},
      {"12.3456", Bits(0x4002, 0xC58793DD97F62B6BULL), {u"12,346", u"12,3456", u"12,3456"}},
      {"−3", -3.0, {u"-3", u"-3", u"-3"}},
      {"98.1", Bits(0x4005, 0xC433333333333333ULL), {u"98,1", u"98,1", u"98,1"}},
      {"1.0005 (as a double, slightly below)", Extended{1.0005}, {u"1", u"1,0005", u"1,0005"}},
      {"0.0625 (exactly representable)", 0.0625, {u"0,063", u"0,0625", u",0625"}},
      {"0.0005", Bits(0x3FF4, 0x83126E978D4FDF3BULL), {u"0,001", u"0,0005", u",0005"}},
      {"0.0004", Bits(0x3FF3, 0xD1B71758E219652CULL), {u"0", u"0,0004", u",0004"}},
      {"0.000005", Bits(0x3FED, 0xA7C5AC471B478423ULL), {u"0", u"0,00001", u",00001"}},
      {"0.000004", Bits(0x3FED, 0x8637BD05AF6C69B6ULL), {u"0", u"0", u""}},
      {"1234567", 1234567.0, {u"1234567", u"1234567", u"1234567"}},
      {"10^17", 1e17, {u"100000000000000000", u"100000000000000000", u"100000000000000000"}},
      {"10^18", 1e18, {u"1E18", u"1E18", u"1E18"}},
      {"10^20", 1e20, {u"1E20", u"1E20", u"1E20"}},
      {"−9.81 × 10^20", -9.81e20, {u"-9,81E20", u"-9,81E20", u"-9,81E20"}},
      {"123456789012345678901", Bits(0x4041, 0xD629D3F025E6CD87ULL), {u"1,23456789012346E20", u"1,23456789012346E20", u"1,23456789012346E20"}},
      // Never shown by the lesson, whose stores reject them first.
      {"infinity", kInfinity, {u"INF", u"INF", u"INF"}},
      {"−infinity", -kInfinity, {u"-INF", u"-INF", u"-INF"}},
      {"a NaN", Bits(0xFFFF, 0xC000000000000000ULL), {u"NAN", u"NAN", u"NAN"}},
  };
  for (const DisplayRow& row : rows) {
    for (int p = 0; p < 3; ++p) {
      SCOPED_TRACE(std::string(row.value_label) + " by " + Utf8(kPatterns[p]));
      EXPECT_EQ(Utf8(FormatByPattern(kPatterns[p], row.value)), Utf8(row.shown[p]));
    }
  }
  // A negative value that counts as zero shows no sign.
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], -Bits(0x3FF3, 0xD1B71758E219652CULL))), "0");
  // At five decimals -0.000004 rounds to zero, and "#.#####" demands no digit before the mark, so
  // nothing is left to show, not even a sign.
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[2], -Bits(0x3FED, 0x8637BD05AF6C69B6ULL))), "");
}

// The stage at which a typed text ends: stored in a double, refused by TextToNumber, or read as an
// Extended that StoreDouble then refuses.
enum class Outcome { kValue, kNotANumber, kBeyondDouble };

// The outcome decides which fields are read. In kNotANumber rows the value is only a filler, and
// in kValue rows the message is null.
struct ConversionRow {
  const char16_t* typed;
  Outcome outcome;
  Extended value;              // kValue: once stored into a double; kBeyondDouble: as read
  const char* message;         // kNotANumber: the conversion's; kBeyondDouble: the store's
  const char16_t* mass_cell;   // shown by "0.###" after the store, if the row says
};

// The rows follow a typed text through conversion and then the store. "1e" reads as 1 because the
// exponent's digits may be missing, spaces around the number are skipped but a tab is not, and
// "1e-400" is nonzero when read and turns into zero only in the double.
TEST_F(CommaMark, ConversionTable) {
  const ConversionRow rows[] = {
      {u"5", Outcome::kValue, 5.0, nullptr, nullptr},
      {u"  5  ", Outcome::kValue, 5.0, nullptr, nullptr},
      {u"2,5", Outcome::kValue, 2.5, nullptr, nullptr},
      {u"2.5", Outcome::kNotANumber, 0.0, "'2.5' is not a valid floating point value", nullptr},
      {u"+7", Outcome::kValue, 7.0, nullptr, nullptr},
      {u"-3", Outcome::kValue, -3.0, nullptr, nullptr},
      {u",", Outcome::kValue, 0.0, nullptr, nullptr},
      {u"5,", Outcome::kValue, 5.0, nullptr, nullptr},
      {u",5", Outcome::kValue, 0.5, nullptr, nullptr},
      {u"1e3", Outcome::kValue, 1000.0, nullptr, nullptr},
      {u"1,5E-3", Outcome::kValue, 0.0015, nullptr, u"0,002"},
      {u"1e", Outcome::kValue, 1.0, nullptr, nullptr},
      {u"e5", Outcome::kNotANumber, 0.0, "'e5' is not a valid floating point value", nullptr},
      {u"1 000", Outcome::kNotANumber, 0.0, "'1 000' is not a valid floating point value", nullptr},
      {u"- 5", Outcome::kNotANumber, 0.0, "'- 5' is not a valid floating point value", nullptr},
      {u"\t5", Outcome::kNotANumber, 0.0, "'\t5' is not a valid floating point value", nullptr},
      {u"abc", Outcome::kNotANumber, 0.0, "'abc' is not a valid floating point value", nullptr},
      {u"", Outcome::kNotANumber, 0.0, "'' is not a valid floating point value", nullptr},
      {u"1e-400", Outcome::kValue, 0.0, nullptr, nullptr},
      {u"1e400", Outcome::kBeyondDouble, Bits(0x452F, 0xDA763FC8CB9FF9E6ULL), "Floating point overflow", nullptr},
      {u"1e4999", Outcome::kNotANumber, 0.0, "'1e4999' is not a valid floating point value", nullptr},
      {u"1e5000", Outcome::kNotANumber, 0.0, "'1e5000' is not a valid floating point value", nullptr},
  };
  for (const ConversionRow& row : rows) {
    SCOPED_TRACE("typed '" + Utf8(row.typed) + "'");
    const std::optional<std::string> error = ConversionError(row.typed);
    if (row.outcome == Outcome::kNotANumber) {
      // Both sides are optionals, so a text that is wrongly accepted shows up as a plain mismatch
      // with nullopt.
      EXPECT_EQ(error, std::optional<std::string>(row.message));
      continue;
    }
    // This has to stop the test: the next line converts the same text again outside any try block,
    // and an exception there would end the test without a clear message.
    ASSERT_EQ(error, std::nullopt);
    const Extended value = TextToNumber(row.typed);
    if (row.outcome == Outcome::kBeyondDouble) {
      // The value is checked before the store, which shows that the conversion itself succeeded
      // and that the overflow comes from StoreDouble.
      EXPECT_TRUE(SameExtended(value, row.value));
      EXPECT_EQ(StoreError(value), std::optional<std::string>(row.message));
      continue;
    }
    // The result is the mass as the lesson keeps it, in a double.
    const double stored = StoreDouble(value);
    // The double widens back to an Extended for this comparison, so the sign of a zero counts too,
    // which a comparison of doubles would ignore.
    EXPECT_TRUE(SameExtended(stored, row.value));
    if (row.mass_cell != nullptr) {
      EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], stored)), Utf8(row.mass_cell));
    }
  }
}

// A null cell marks the step at which the row ends: without a mass_cell nothing after the first
// store is checked, and without a force_cell nothing after the second.
struct StepRow {
  const char16_t* typed;
  const char16_t* mass_cell;   // nullptr: storing the mass overflows
  const char16_t* force_cell;  // nullptr: storing the force overflows
  const char16_t* screen;      // the line of step 4
};

// Each row runs the whole chain: read, store the mass, multiply, store the force, show. The force
// comes from the stored mass and not from the rounded cell: 12,3456 shows as 12,346, yet 12.3456 x
// 9.81 = 121.110336 gives 121,11034, where 12.346 would give 121,11426.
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
    // The multiplication is done in Extended, so it does not overflow for a mass that fits a
    // double. For 1e308 the product of about 9.81e308 is still finite, and only the store of the
    // force reports the overflow.
    const Extended product = GravityConst * Extended{mass};
    if (row.force_cell == nullptr) {
      EXPECT_EQ(StoreError(product), std::optional<std::string>(kOverflowMessage));
      continue;
    }
    const double force = StoreDouble(product);
    EXPECT_EQ(Utf8(FormatByPattern(kPatterns[1], force)), Utf8(row.force_cell));
    // The screen pattern drops the zero before the mark and shows nothing for zero, so a mass of 0
    // leaves the prefix alone, with its trailing space.
    EXPECT_EQ(Utf8(kScreenPrefix + FormatByPattern(kPatterns[2], force)), Utf8(row.screen));
  }
}

// ---------------------------------------------------------------------------
// The decimal separator

TEST(DecimalMarkTest, PointSeparatorSwapsWhatIsAccepted) {
  // Set here because this suite has no fixture to do it. The point is also the mark that other
  // tests put back, so nothing needs restoring at the end.
  SetDecimalMark(u'.');
  EXPECT_TRUE(SameExtended(TextToNumber(u"2.5"), 2.5));
  EXPECT_EQ(ConversionError(u"2,5"), NotANumberMessage("2,5"));
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[0], Bits(0x4002, 0xC58793DD97F62B6BULL))), "12.346");
  EXPECT_EQ(Utf8(FormatByPattern(kPatterns[1], -9.81e20)), "-9.81E20");
}

TEST(DecimalMarkTest, AnyCharacterCanSeparate) {
  // A mark outside ASCII is one UTF-16 unit but two bytes in UTF-8, so this also covers entry and
  // display with a mark that is not a single byte.
  constexpr char16_t kArabic = u'\u066B';
  SetDecimalMark(kArabic);
  EXPECT_TRUE(SameExtended(TextToNumber(u"2\u066B5"), 2.5));
  EXPECT_TRUE(SameExtended(TextToNumber(u"\u066B5e1"), 5.0));
  // With another mark set, neither the point nor the comma is accepted as a fallback.
  EXPECT_EQ(ConversionError(u"2.5"), NotANumberMessage("2.5"));
  EXPECT_EQ(ConversionError(u"2,5"), NotANumberMessage("2,5"));
  EXPECT_EQ(FormatByPattern(kPatterns[2], Bits(0x3FFA, 0xCCCCCCCCCCCCCCCDULL)), u"\u066B05");
  EXPECT_EQ(FormatByPattern(kPatterns[0], Bits(0x4041, 0xD629D3F025E6CD87ULL)), u"1\u066B23456789012346E20");
  // Put back by hand, since a plain TEST has no TearDown and the mark would carry over into the
  // tests that run next.
  SetDecimalMark(u'.');
}

// ---------------------------------------------------------------------------
// Text to number

TEST_F(CommaMark, GrammarCornerCases) {
  struct Accepted {
    const char16_t* text;
    Extended value;
  };
  // Accepted although parts are missing: digits on either side of the mark, or on both, and digits
  // after the exponent's sign. A zero keeps its sign, whether typed as "-0" or reached by
  // underflow as in "-1e-4999", and "0e4999" is zero however large the exponent is.
  const Accepted accepted[] = {
      {u"-0", -0.0},          {u"-,", -0.0},         {u"+,5", 0.5},       {u"1e+", 1.0},
      {u"1E-", 1.0},          {u",e5", 0.0},         {u"5,e1", 50.0},     {u"  -5,25e1  ", -52.5},
      {u"007", 7.0},          {u"0e4999", 0.0},      {u"-1e-4999", -0.0}, {u"1,e-0", 1.0},
  };
  for (const Accepted& a : accepted) {
    SCOPED_TRACE(Utf8(a.text));
    EXPECT_TRUE(SameExtended(TextToNumber(a.text), a.value));
  }
  // Only plain spaces at the ends may be skipped, so tabs, line breaks, the no-break space and the
  // thin space all refuse the text. So do digits of other scripts, a combining accent after a
  // digit, a second sign or exponent, and the names of infinities and NaNs.
  const char16_t* const rejected[] = {
      u"+",         u"-",          u" ",       u"e",        u",,5",       u"1,2,3",    u"+-5",
      u"--5",       u"5-",         u"5+",      u"1e5e5",    u"1e+-5",     u"1e 5",     u"1 e5",
      u"5 ,",       u"0x10",       u"INF",     u"-inf",     u"NAN",       u"1_000",    u"5\t",
      u"\u00A05",   u"5\u2009",    u"\u0665",  u"\uFF15",   u"1.5",       u"5\n",      u"\u0035\u0301",
  };
  for (const char16_t* text : rejected) {
    // The message must quote the text as typed, with its spaces, and not a trimmed form.
    EXPECT_EQ(ConversionError(text), NotANumberMessage(Utf8(text))) << Utf8(text);
  }
}

// Another exponent digit is taken only while the value so far is below 500. "4932" passes through
// 4, 49 and 493 and is read whole; "5001" reaches 500 after three digits, and the leftover "1"
// makes the text invalid. The largest exponent that can be typed is therefore 4999.
TEST_F(CommaMark, ExponentDigitsAreReadUntil500) {
  struct Row {
    const char16_t* text;
    std::optional<Extended> value;  // nullopt: not a number
  };
  // The range is judged on the final value, not on the typed exponent: "0,0001e4936" is 10^(4936 -
  // 4) and must give the same bits as "1e4932". Too large a value is refused as not a number,
  // while too small a one quietly becomes zero.
  const Row rows[] = {
      {u"1e0000000000000001", 10.0},  // leading zeros keep the exponent below 500
      {u"1e499", Bits(0x4678, 0xC7C265EA160544ACULL)},
      {u"1e500", Bits(0x467B, 0xF9B2FF649B8695D7ULL)},
      {u"1e0500", Bits(0x467B, 0xF9B2FF649B8695D7ULL)},
      {u"1e5001", std::nullopt},  // stops at 500, "1" is left over
      {u"1e50000", std::nullopt},
      {u"1e-5000", std::nullopt},
      {u"1e-00004932", Bits(0x0000, 0x261247C8F29357F0ULL)},
      {u"1e4932", Bits(0x7FFE, 0xD72CB2A95C7EF6CDULL)},
      {u"1,18e4932", Bits(0x7FFE, 0xFDE7F18A68067525ULL)},
      {u"1,19e4932", std::nullopt},  // beyond the largest extended, 1.18973e4932
      {u"0,0001e4936", Bits(0x7FFE, 0xD72CB2A95C7EF6CDULL)},
      {u"1e-4999", 0.0},
      {u"1e-400", Bits(0x3ACE, 0x95FE7E07C91EFAFAULL)},  // still an extended value; only a double store makes it zero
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

// Long runs of zeros and large exponents may cancel out, so neither the digit count nor the
// exponent alone may decide that a value is out of range.
TEST_F(CommaMark, HugeDigitCountsWithCompensatingExponents) {
  const std::string zeros(4000, '0');
  // The 1 is the 4001st decimal, so the value is 10^(500 - 4001) = 10^-3501, well inside the
  // extended range.
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("0," + zeros + "1e500")), Bits(0x1290, 0xF3D4D3241F1953F9ULL)));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii(zeros + zeros + "5")), 5.0));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("1" + zeros + "e-4000")), 1.0));
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("12" + std::string(4999, '0') + "e-4999")), 12.0));
  // The 25 ends at the 8002nd decimal, which gives -25 x 10^(4999 - 8002) = -2.5 x 10^-3002.
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("-0," + zeros + zeros + "25e4999")), Bits(0x990B, 0xEDD47E99C2F2C356ULL)));
  // The edges of the range do not depend on how the value is spelled.
  EXPECT_TRUE(SameExtended(TextToNumber(Ascii("1" + zeros + "e932")), Bits(0x7FFE, 0xD72CB2A95C7EF6CDULL)));
  // This is 10^4933, past the largest extended value of about 1.19 x 10^4932, although the typed
  // exponent is only 933.
  EXPECT_NE(ConversionError(Ascii("1" + zeros + "e933")), std::nullopt);
  EXPECT_EQ(ConversionError(Ascii("0," + zeros + zeros + zeros + "1e-4")), std::nullopt);  // zero, no error
}

// Texts at, just above and just below the point halfway between two
// neighbouring extended values, written out in full (up to 11,515
// significant digits for subnormals).
struct Neighbours {
  // Also used as the name of the test instance, where gtest allows only letters, digits and
  // underscores, and where each name must be different.
  const char* label;
  // The lower value is lower x 2^lsb, and its upper neighbour is one unit of 2^lsb above. So lsb
  // has to be the weight of the last bit the format really has there: 1 is written as 2^63 with
  // lsb -63.
  std::uint64_t lower;   // mantissa of the lower neighbour
  int lsb;               // its last bit's weight, 2^lsb
};

// gtest finds this function by argument-dependent lookup, so it must stay in the namespace of
// Neighbours. Without it a failure would print the parameter as raw bytes.
void PrintTo(const Neighbours& n, std::ostream* os) { *os << n.label; }

// These tests read texts made by ExactDecimal, which writes a point, so the point has to be the
// mark.
class HalfwayTexts : public ::testing::TestWithParam<Neighbours> {
 protected:
  void SetUp() override { SetDecimalMark(u'.'); }
};

// The decimal just above `exact`: a 1 after enough zeros to reach past the
// digits the parser keeps.
std::string JustAbove(const std::string& exact) {
  // An integer needs the point first; otherwise the appended zeros would multiply it by a huge
  // power of ten. "1.5" becomes "1.5000...01".
  std::string s = exact.find('.') == std::string::npos ? exact + "." : exact;
  return s + std::string(12000, '0') + "1";
}

// The decimal just below `exact` (which is positive).
std::string JustBelow(const std::string& exact) {
  // Worked on a text, "1.5" becomes "1.4999...9", which lies below the original by one unit of its
  // last written digit.
  std::string s = exact;
  if (s.find('.') == std::string::npos) s += ".";
  // Subtract one unit of a far-away position: decrement the last nonzero
  // digit and fill with nines.
  std::size_t i = s.size() - 1;
  // The last character is the point only for an integer, since ExactDecimal strips trailing zeros
  // and a bare point.
  if (s[i] == '.') {
    // An integer: borrow from its digits.
    std::size_t j = i - 1;
    while (s[j] == '0') s[j--] = '9';
    // The borrow stops at a nonzero digit, which exists because the value is positive. "1200."
    // turns into "1199." and then gets its nines.
    --s[j];
  } else {
    // The last digit of a fraction is not zero, as ExactDecimal removes trailing zeros, so no
    // borrow is needed.
    --s[i];
  }
  return s + std::string(12000, '9');
}

// Five texts around one midpoint: the midpoint goes to the even neighbour, the text above it to
// the upper one and the text below it to the lower one. The negated midpoint must mirror the
// positive one, and the lower neighbour written in full must read back as itself.
TEST_P(HalfwayTexts, RoundToEvenAndAwayFromTheMiddle) {
  const Neighbours& n = GetParam();
  const std::string exact = ExactDecimal(n.lower, n.lsb, true);
  const Extended lower = Binary(n.lower, n.lsb);
  const Extended upper = Up(lower);
  // Parity is that of the last mantissa bit. For 2^63 the tie stays at the lower value; for 2^63 +
  // 1 it moves to the upper one.
  const Extended even = n.lower % 2 == 0 ? lower : upper;
  auto check = [](const std::string& text, Extended expected) {
    SCOPED_TRACE(text.substr(0, 30) + "... (" + std::to_string(text.size()) + " chars)");
    // The upper neighbour of the largest finite value is infinity, and a text that would round
    // there is refused. Its mantissa is odd, so the midpoint itself is refused as well, and only
    // the text just below it still reads as the largest value.
    if (expected.Exponent() == Extended::kSpecialExponent) {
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
  // The texts with a NUL are built with an explicit length, because a plain literal would end
  // there. Each unpaired surrogate gives one U+FFFD, even when both halves are present but
  // separated by an "x". A literal is split where the "5" after it would otherwise be read as part
  // of the hex escape.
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
      {std::u16string(u"5\0x", 3), std::string("5\0x", 3)},  // what() would end at the NUL
  };
  for (const auto& row : rows) {
    const std::optional<std::string> error = ConversionError(row.text);
    EXPECT_EQ(error, NotANumberMessage(row.shown)) << row.shown;
  }
  // Restored by hand, as this test runs without the CommaMark fixture.
  SetDecimalMark(u'.');
}

// ---------------------------------------------------------------------------
// Storing into a double

TEST(StoreDoubleTest, RoundsToNearestEvenAndOverflowsOnlyPastTheLargest) {
  const double kDblMax = std::numeric_limits<double>::max();
  // DBL_MAX is (2^53 - 1) x 2^971; halfway to 2^1024 lies (2^54 - 1) x 2^970.
  const Extended overflow_tie = Binary((1ULL << 54) - 1, 970);
  struct Row {
    const char* label;
    Extended value;
    std::optional<double> stored;  // nullopt: overflow
  };
  // The ties can be followed near 1, where doubles are 2^-52 apart. 1 + 2^-53 is midway between 1
  // and the next double and goes to 1, whose last bit is even; 1 + 3 x 2^-53 goes up to 1 + 2^-51.
  // Among subnormals the step is 2^-1074, so 5 x 2^-1075 is 2.5 steps and goes to 2.
  const Row rows[] = {
      {"tie below goes down to even", Binary((1ULL << 53) + 1, -53), 1.0},
      {"tie above goes up to even", Binary((1ULL << 53) + 3, -53), 1.0 + 0x1p-51},
      {"just above a tie", Binary((((1ULL << 53) + 1) << 10) + 1, -63), 1.0 + 0x1p-52},
      {"a hair above the largest double", Down(overflow_tie), kDblMax},
      {"halfway past the largest double", overflow_tie, std::nullopt},
      {"beyond the double range", -Bits(0x452F, 0xDA763FC8CB9FF9E6ULL), std::nullopt},  // -1e400
      {"the largest extended", kLargest, std::nullopt},
      {"infinity", kInfinity, std::nullopt},
      {"negative infinity", -kInfinity, std::nullopt},
      {"subnormal, exact", Binary(3, -1071), 0x3p-1071},
      {"half the smallest subnormal is a tie to zero", Binary(1, -1075), 0.0},
      {"just above it", Up(Binary(1, -1075)), 0x1p-1074},
      {"a subnormal tie goes to even", Binary(5, -1075), 0x2p-1074},
      {"a negative tiny value keeps its sign", -Binary(1, -1080), -0.0},
      {"below the extended normal range", kSmallestSubnormal, 0.0},
      {"negative zero", -Extended{}, -0.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    if (!row.stored) {
      EXPECT_EQ(StoreError(row.value), std::optional<std::string>(kOverflowMessage));
      continue;
    }
    // Compared as Extended values so that -0.0 and 0.0 count as different; a tiny negative value
    // must keep its sign.
    EXPECT_TRUE(SameExtended(StoreDouble(row.value), *row.stored));
  }
  // A NaN has the same exponent field as an infinity but must pass through the store without an
  // overflow. Only its being a NaN is checked, not its bits.
  EXPECT_TRUE(std::isnan(StoreDouble(Bits(0x7FFF, 0xC000000000000000ULL))));
}

// ---------------------------------------------------------------------------
// Widening a double and the product

TEST(ExtendedTest, EveryDoubleWidensExactly) {
  struct Row {
    const char* label;
    double value;
    Extended widened;
  };
  // A subnormal double becomes a normal Extended, since the exponent range is wider: 2^-1074 has
  // the biased exponent 16383 - 1074 = 0x3BCD and a significand with only the top bit set. For the
  // signalling NaN, bit 62 is set and the rest of the payload is kept.
  const Row rows[] = {
      {"one", 1.0, Bits(0x3FFF, 1ULL << 63)},
      {"minus 9.81", -9.81, Bits(0xC002, 0x9CF5C28F5C28F800ULL)},
      {"largest double", std::numeric_limits<double>::max(), Bits(0x43FE, 0xFFFFFFFFFFFFF800ULL)},
      {"smallest normal double", 0x1p-1022, Bits(0x3C01, 1ULL << 63)},
      {"largest subnormal double", 0x0.fffffffffffffp-1022, Bits(0x3C00, 0xFFFFFFFFFFFFF000ULL)},
      {"smallest subnormal double", 0x1p-1074, Bits(0x3BCD, 1ULL << 63)},
      {"negative zero", -0.0, Bits(0x8000, 0)},
      {"infinity", std::numeric_limits<double>::infinity(), kInfinity},
      {"a signalling NaN comes out quiet", std::numeric_limits<double>::signaling_NaN(),
       Bits(0x7FFF, 0xE000000000000000ULL)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(SameExtended(row.value, row.widened));
    // The way back is checked for finite values only: storing an infinity throws, and a NaN does
    // not compare equal to itself.
    if (std::isfinite(row.value)) {
      EXPECT_EQ(StoreDouble(row.widened), row.value);
    }
  }
}

// Encodings the x87 loads as other values: a pseudo-denormal is the normal
// value it equals; the unnormals and pseudo-infinities and -NaNs, whose
// integer bit is clear, are invalid operands, so the default NaN.
TEST(ExtendedTest, OnlyCanonicalEncodingsAreBuilt) {
  const Extended nan = Bits(0xFFFF, 0xC000000000000000ULL);
  struct Row {
    const char* label;
    bool negative;
    std::uint16_t exponent;
    std::uint64_t significand;
    Extended built;
  };
  // With exponent 0 and bit 63 set, the weight is the same as with exponent 1, so only the
  // exponent field changes. The invalid encodings all give the one default NaN, which is negative
  // whatever sign was passed in.
  const Row rows[] = {
      {"pseudo-denormal", false, 0, 1ULL << 63, kSmallestNormal},
      {"pseudo-denormal, negative", true, 0, (1ULL << 63) | 5, -Bits(0x0001, (1ULL << 63) | 5)},
      {"unnormal", false, 0x3FFF, 1ULL << 62, nan},
      {"unnormal of the lowest exponent", false, 0x0001, 1, nan},
      {"pseudo-infinity", false, 0x7FFF, 0, nan},
      {"pseudo-NaN", true, 0x7FFF, 0x4000000000000001ULL, nan},
      {"the sign bit in the exponent is ignored", false, 0x8000 | 0x3FFF, 1ULL << 63, 1.0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    // FromParts is called directly because Bits masks the exponent to 15 bits, which would hide
    // what the last row tests.
    EXPECT_TRUE(SameExtended(Extended::FromParts(row.negative, row.exponent, row.significand), row.built));
  }
}

// The exact product must be rounded a single time, at the precision the result really has.
// Rounding to 64 bits first and then again for a subnormal could turn a value near a tie into a
// tie and send it the wrong way.
TEST(ExtendedTest, ProductRoundsOnceToSixtyFourBits) {
  const Extended nan = Bits(0xFFFF, 0xC000000000000000ULL);  // the x87's default NaN
  const Extended smallest_normal = kSmallestNormal;
  struct Row {
    const char* label;
    Extended a, b, product;
  };
  // In units of the last place, (2^63 + 1) x 1.5 is 0xC000000000000000 + 1.5, a tie that goes to
  // the even ...02, and (2^63 + 3) x 1.5 ends in 4.5 and goes to ...04. Below the normal range,
  // (2^64 - 1) x 2^-64 times the smallest normal is 2^63 - 1/2 subnormal steps, a tie that rounds
  // up to the smallest normal itself.
  const Row rows[] = {
      {"exact", 3.0, -5.0, -15.0},
      {"a tie goes up to even", Binary((1ULL << 63) + 1, -63), 1.5, Binary(0xC000000000000002ULL, -63)},
      {"a tie stays at even", Binary((1ULL << 63) + 3, -63), 1.5, Binary(0xC000000000000004ULL, -63)},
      {"just above a tie", Binary((1ULL << 63) + 1, -63), Up(Extended(1.5)), Binary(0xC000000000000003ULL, -63)},
      {"the largest stays", kLargest, 1.0, kLargest},
      {"past the largest is infinite", kLargest, -2.0, -kInfinity},
      {"into the subnormals, exact", smallest_normal, 0.5, Bits(0x0000, 1ULL << 62)},
      {"below the smallest subnormal by half is zero", kSmallestSubnormal, 0.5, Extended{}},
      {"above that half it is the smallest", kSmallestSubnormal, 0.75, kSmallestSubnormal},
      {"a subnormal tie goes to even", Binary(3, -16445), 0.5, Binary(2, -16445)},
      {"just below the normal range, a tie up into it", Binary(~0ULL, -64), smallest_normal, smallest_normal},
      {"just below the normal range, a tie to even", Binary(~0ULL - 2, -64), smallest_normal,
       Binary((1ULL << 63) - 2, -16445)},
      {"zero keeps the signs' product", -Extended{}, 5.0, -Extended{}},
      {"negative times negative", -2.0, -Extended{}, Extended{}},
      {"infinity times a number", kInfinity, -2.0, -kInfinity},
      {"infinity times zero is the default NaN", kInfinity, Extended{}, nan},
      {"a NaN operand comes out quiet", Bits(0x7FFF, 0xA000000000000001ULL), 2.0, Bits(0x7FFF, 0xE000000000000001ULL)},
      // Of two NaNs, the one the x87 picks.
      {"a quiet NaN before a signalling one", Bits(0x7FFF, 0xB000000000000000ULL), Bits(0xFFFF, 0xC000000000000001ULL),
       Bits(0xFFFF, 0xC000000000000001ULL)},
      {"the larger significand", Bits(0x7FFF, 0xC000000000000001ULL), Bits(0xFFFF, 0xC000000000000002ULL),
       Bits(0xFFFF, 0xC000000000000002ULL)},
      {"equal significands, the positive one", Bits(0xFFFF, 0xA000000000000000ULL), Bits(0x7FFF, 0xA000000000000000ULL),
       Bits(0x7FFF, 0xE000000000000000ULL)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_TRUE(SameExtended(row.a * row.b, row.product));
    // The same result is required with the operands swapped, so the choice between two NaNs has to
    // depend on their contents and not on their order.
    EXPECT_TRUE(SameExtended(row.b * row.a, row.product));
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
  // Mantissas need not have their top bit set here, as Binary normalises them and ExactDecimal
  // takes them as they are. The tie row is 49382715604938269 / 4 = 12345678901234567.25: its 19th
  // and last digit is 5 and its 18th is 2, so the even digit stays.
  const Row rows[] = {
      {"smallest subnormal", 1, -16445},
      {"largest subnormal", (1ULL << 63) - 1, -16445},
      {"smallest normal", 1ULL << 63, -16445},
      {"largest finite", ~0ULL, 16320},
      {"largest double", ((1ULL << 53) - 1) << 11, 1023 - 63},
      {"smallest double", 1ULL << 63, -1074 - 63},
      {"g", GravityConst.Significand(), -60},
      {"an odd mantissa near 1e-4000", 0xB4C1E5A4F3D2C1B7ULL, -13351},
      {"an odd mantissa near 1e4000", 0x9E3779B97F4A7C15ULL, 13225},
      // Where one exact product gives the digits, and at its ends.
      {"10^17, whose exponent is first guessed one short", 100000000000000000ULL, 0},
      {"a tie at the 19th digit", 49382715604938269ULL, -2},
      {"just below 10^17", 199999999999999999ULL, -1},
      {"just below 1, rounded up to 10^18", ~0ULL, -64},
      {"about 1.16e-9, guessed one short", 0xA000000000000001ULL, -93},
      {"about 5.8e-11, below them", 0xA000000000000001ULL, -97},
      {"about 9.8e17, above them", 0xD9C4F8D12A2B3C4DULL, -4},
  };
  for (const Row& row : rows) {
    const Extended value = Binary(row.mantissa, row.lsb);
    SCOPED_TRACE(row.label);
    // The expected digits come from the mantissa and the weight, not from the Extended, so a wrong
    // value from Binary would show up too.
    const numbers_detail::Digits18 expected = RoundTo18(ExactDecimal(row.mantissa, row.lsb));
    const numbers_detail::Digits18 actual = numbers_detail::DecimalDigits(value);
    EXPECT_EQ(actual.digits, expected.digits);
    EXPECT_EQ(actual.exponent, expected.exponent);
    // The digits describe the magnitude only; the sign must not change them.
    const numbers_detail::Digits18 negated = numbers_detail::DecimalDigits(-value);
    EXPECT_EQ(negated.digits, expected.digits);
  }
}

// Two roundings follow each other: first to 18 significant digits with ties to even, then to the
// decimals of the pattern with halves going up. The first one can lift a value onto a half that it
// did not reach by itself, and the expected texts depend on that.
TEST_F(CommaMark, RoundingHalfUpAfterEighteenDigits) {
  struct Row {
    const char* label;
    Extended value;
    const char* pattern;
    const char* shown;
  };
  // 12345678901234567.75 has 17 digits before the mark, so only one decimal survives the first
  // rounding: the 7 is odd and the tie raises it to ,8. The choice of the exponent form also
  // follows that rounding: 10^18 - 9/16 stays at eighteen nines, while 10^18 - 1/8 becomes 10^18
  // and shows as 1E18.
  const Row rows[] = {
      // Below 0.0005, but 0.000499999999999999999975 has 18 digits 5000...
      {"18 digits round up to the half", Bits(0x3FF4, 0x83126E978D4FDF3BULL), "0.###", "0,001"},
      {"18 digits stay below the half", Bits(0x3FF4, 0x83126E978D4FDECAULL), "0.###", "0"},
      // The 19th digit is a tie: ties go to the even 18th digit.
      {"tie to even, kept", Bits(0x4034, 0xAF715175AD2E1D00ULL), "0.#####", "12345678901234567,2"},
      {"tie to even, raised", Bits(0x4034, 0xAF715175AD2E1F00ULL), "0.#####", "12345678901234567,8"},
      {"carry through the nines", Bits(0x4002, 0x9FFDF3B645A1CAC1ULL), "0.###", "10"},
      {"carry out of the first digit", Bits(0x3FFE, 0xFFDF3B645A1CAC08ULL), "0.###", "1"},
      {"no digit kept, the next one rounds up", Bits(0x3FEE, 0x9F623076C050BD88ULL), "0.#####", "0,00001"},
      {"no digit kept at all", Bits(0x3FEA, 0xF1978770A2298B14ULL), "0.#####", "0"},
      {"general form carry", Bits(0x4044, 0xD8D726B7177A617CULL), "0.###", "1E21"},
      {"general form, all nines", Bits(0x4044, 0xD8D726B7177A42F7ULL), "0.###", "9,99999999999999E20"},
      {"just below 10^18 stays", Bits(0x403A, 0xDE0B6B3A763FFFF7ULL), "0.###", "999999999999999999"},
      {"just below 10^18 rounds to it", Bits(0x403A, 0xDE0B6B3A763FFFFEULL), "0.###", "1E18"},
      {"largest finite", kLargest, "0.###", "1,18973149535723E4932"},
      {"smallest subnormal", kSmallestSubnormal, "0.###", "0"},
      {"smallest subnormal, negative", -kSmallestSubnormal, "#.#####", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.label);
    EXPECT_EQ(Utf8(FormatByPattern(Ascii(row.pattern), row.value)), row.shown);
  }
}

TEST(FormatByPatternTest, RejectsOtherPatterns) {
  // Near misses of the three known patterns: a different number of decimals, a comma for the
  // point, an empty pattern and one with a second section. Each must throw and not be shown in
  // some approximate way.
  for (const char16_t* pattern : {u"0.##", u"0,###", u"", u"0.###;-0.###", u"#.####"}) {
    EXPECT_THROW(FormatByPattern(pattern, 1.0), std::invalid_argument) << Utf8(pattern);
  }
}

// ---------------------------------------------------------------------------
// g

TEST(GravityConstTest, IsTheExtendedNearestTo981) {
  // 9.81 lies in [8, 16), where the last bit weighs 2^-60.
  ASSERT_EQ(GravityConst.Exponent(), 16383 + 3);
  // The sign and the exponent are settled first and end the test if wrong, because everything
  // below reads the significand as a multiple of 2^-60.
  ASSERT_FALSE(GravityConst.Negative());
  const std::uint64_t m = GravityConst.Significand();
  // 9.81 lies between the midpoints on either side of g.
  EXPECT_LT(ExactDecimal(m - 1, -60, true), "9.81");
  // Comparing these as strings gives the numeric order, because the texts have a single digit
  // before the point and so line up digit by digit.
  EXPECT_GT(ExactDecimal(m, -60, true), "9.81");
  EXPECT_EQ(ExactDecimal(m, -60).substr(0, 22), "9.81000000000000000038");  // about 3.8e-19 above
  SetDecimalMark(u',');
  // The typed text must reach the very same bits, which ties the constant to the parser.
  EXPECT_TRUE(SameExtended(TextToNumber(u"9,81"), GravityConst));
  SetDecimalMark(u'.');
  // The heaviest mass whose force a double still holds is about 1.83251e307.
  EXPECT_EQ(StoreError(GravityConst * 1.83251e307), std::nullopt);
  // The largest double is about 1.7976931e308. 1.83251e307 x 9.81 is about 1.7976923e308 and fits,
  // while 1.83252e307 x 9.81 is about 1.7977021e308 and does not.
  EXPECT_EQ(StoreError(GravityConst * 1.83252e307), std::optional<std::string>(kOverflowMessage));
}

}  // namespace

// Texts to and from UTF-8: well-formed ones round-trip; each malformed
// sequence, overlong forms and encoded surrogates included, is one U+FFFD
// per byte that starts no well-formed sequence, so none reads as a digit.
TEST(Utf8, BothWays) {
  const struct {
    std::string utf8;
    std::u16string utf16;
  } wellFormed[] = {
      {"", u""},
      {"98,1", u"98,1"},
      {"Сила тяжіння: ", u"Сила тяжіння: "},
      {"2\u066B5", u"2\u066B5"},
      {"\u2396", u"\u2396"},
      {"\U0001D7CE", u"\U0001D7CE"},
      {std::string("5\0x", 3), std::u16string(u"5\0x", 3)},
      // The ends of each sequence length, and on either side of the surrogates.
      {"\u007F\u0080\u07FF\u0800\uFFFF", u"\u007F\u0080\u07FF\u0800\uFFFF"},
      {"\uD7FF\uE000", u"\uD7FF\uE000"},
      {"\U00010000\U0010FFFF", u"\U00010000\U0010FFFF"},
  };
  // Each pair is checked in both directions, so an error in one conversion cannot be cancelled by
  // the same error in the other.
  for (const auto& row : wellFormed) {
    EXPECT_EQ(FromUtf8(row.utf8), row.utf16) << row.utf8;
    EXPECT_EQ(ToUtf8(row.utf16), row.utf8) << row.utf8;
  }
  // After E0, a well-formed sequence needs a second byte of at least A0, so in E0 80 B5 the first
  // byte fails alone and the two continuation bytes then fail one by one, which makes three marks.
  // A decoder that merely joined the bits would read 0x35, the digit 5.
  const struct {
    std::string utf8;
    std::u16string utf16;
  } malformed[] = {
      {"\xC1\xB1", u"\uFFFD\uFFFD"},          // 'q' in two bytes
      {"\xE0\x80\xB5", u"\uFFFD\uFFFD\uFFFD"},  // '5' in three bytes
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // a surrogate
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // beyond U+10FFFF
      {"1\xC0", u"1\uFFFD"},                    // cut short at the end
      {"\xE2\x80" "5", u"\uFFFD\uFFFD" "5"},    // cut short before a digit, which stays a digit
      {"\x80", u"\uFFFD"},
      {"\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},           // U+07FF in three bytes
      {"\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // U+FFFF in four bytes
      {"\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},           // the last surrogate
      {"\xF9\x80\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},  // the old five-byte form
  };
  // Checked in this direction only: U+FFFD encodes as its own three bytes, so the malformed input
  // cannot be recovered.
  for (const auto& row : malformed) EXPECT_EQ(FromUtf8(row.utf8), row.utf16) << Utf8(row.utf16);
  // The other direction has its own malformed input: a high surrogate without its partner becomes
  // U+FFFD, and the "x" after it is kept.
  EXPECT_EQ(ToUtf8(u"5\xD800x"), "5\uFFFDx");
}
