// Number syntax of table cells: integers of every width, single-precision numbers, cultures.
#include "tables/NumberParse.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelmora;

namespace {

enum class Result { Ok, Format, Overflow };

// Turns the parser's two error types into values, so the tables below can list failures next to
// successes. `*value` is assigned only after a parse returns, so on failure it keeps what the
// caller put there. An exception of another type passes through and fails the test.
template <class T>
Result outcome(std::string_view text, T* value, const Table::NumberCulture& culture = {}) {
  try {
    // `if constexpr` drops the other branch at compile time, so `parseInteger` is never
    // instantiated for float.
    if constexpr (std::is_same_v<T, float>)
      *value = Table::parseSingle(text, culture);
    else
      *value = Table::parseInteger<T>(text, culture);
    return Result::Ok;
  } catch (const engine::FormatError&) {
    return Result::Format;
  } catch (const engine::OverflowError&) {
    return Result::Overflow;
  }
}

struct IntCase {
  const char* text;
  Result result;
  // Compared only when the result is `Ok`. The wide type holds both ends of the 32-bit range
  // without narrowing.
  long long value = 0;
};

TEST(NumberParse, Int32Syntax) {
  // Syntax is judged before range, over the whole text: a long run of digits is `Overflow`, but
  // the same run followed by "x" is `Format`. White space may surround the number but not stand
  // between sign and digits. The split literal keeps the 5 out of the hex escape before it, which
  // would otherwise swallow it as a further hex digit.
  const IntCase cases[] = {
      {"0", Result::Ok, 0},
      {"42", Result::Ok, 42},
      {"-42", Result::Ok, -42},
      {"+42", Result::Ok, 42},
      {"007", Result::Ok, 7},
      {"  12 \t", Result::Ok, 12},
      {"\xC2\xA0"
       "5\xE3\x80\x80",
       Result::Ok, 5},  // Unicode white space around
      {"2147483647", Result::Ok, 2147483647},
      {"-2147483648", Result::Ok, -2147483648LL},
      {"2147483648", Result::Overflow},
      {"-2147483649", Result::Overflow},
      {"99999999999999999999999", Result::Overflow},
      {"99999999999999999999999x", Result::Format},  // the whole text must be a number first
      {"", Result::Format},
      {"   ", Result::Format},
      {"-", Result::Format},
      {"- 1", Result::Format},
      {"1 2", Result::Format},
      {"1,000", Result::Format},
      {"1.0", Result::Format},
      {"0x10", Result::Format},
      {"--1", Result::Format},
      {"\xEF\xBC\x91", Result::Format},  // fullwidth digit one
  };
  for (const IntCase& c : cases) {
    std::int32_t v = 0;
    ASSERT_EQ(outcome(c.text, &v), c.result) << c.text;
    if (c.result == Result::Ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}

TEST(NumberParse, RangesOfTheOtherWidths) {
  std::uint8_t u8;
  EXPECT_EQ(outcome("255", &u8), Result::Ok);
  EXPECT_EQ(outcome("256", &u8), Result::Overflow);
  // A minus sign is valid syntax for unsigned types too, so "-1" fails on its range and not its
  // format, while "-0" is simply 0.
  EXPECT_EQ(outcome("-1", &u8), Result::Overflow);
  EXPECT_EQ(outcome("-0", &u8), Result::Ok);
  EXPECT_EQ(u8, 0);
  std::uint16_t u16;
  EXPECT_EQ(outcome("65535", &u16), Result::Ok);
  EXPECT_EQ(outcome("65536", &u16), Result::Overflow);
  std::uint32_t u32;
  EXPECT_EQ(outcome("4294967295", &u32), Result::Ok);
  EXPECT_EQ(outcome("4294967296", &u32), Result::Overflow);
  std::int64_t i64;
  // The lowest value has a magnitude one above the highest, so it cannot be parsed as a positive
  // 64-bit number and then negated. The same digits without the sign are out of range below.
  EXPECT_EQ(outcome("-9223372036854775808", &i64), Result::Ok);
  EXPECT_EQ(i64, std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(outcome("9223372036854775808", &i64), Result::Overflow);
  std::uint64_t u64;
  EXPECT_EQ(outcome("18446744073709551615", &u64), Result::Ok);
  EXPECT_EQ(u64, std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(outcome("18446744073709551616", &u64), Result::Overflow);
  std::int8_t i8;
  EXPECT_EQ(outcome("-128", &i8), Result::Ok);
  EXPECT_EQ(i8, -128);
  EXPECT_EQ(outcome("128", &i8), Result::Overflow);
}

TEST(NumberParse, ErrorsNameTheTextAndTheRange) {
  try {
    Table::parseInteger<std::uint8_t>("300");
    // Reached only if nothing was thrown; it ends the test, so a missing exception cannot pass
    // unnoticed.
    FAIL();
  } catch (const engine::OverflowError& e) {
    // The limits must be printed as numbers even for the one-byte type, which streams would
    // otherwise show as characters.
    EXPECT_STREQ(e.what(), "'300' is out of range: expected an integer from 0 to 255");
  }
  try {
    Table::parseInteger<std::int32_t>("abc");
    FAIL();
  } catch (const engine::FormatError& e) {
    EXPECT_STREQ(e.what(), "'abc' is not an integer from -2147483648 to 2147483647");
  }
  // Both kinds of failure, bad syntax and out of range, give the same empty result without an
  // exception.
  EXPECT_FALSE(Table::tryParseInteger<std::int64_t>("abc"));
  EXPECT_FALSE(Table::tryParseInteger<std::int64_t>("9223372036854775808"));
  EXPECT_EQ(Table::tryParseInteger<std::int64_t>(" -3 "), -3);
}

struct FloatCase {
  const char* text;
  Result result;
  float value = 0;
};

TEST(NumberParse, SingleSyntax) {
  // Group separators are skipped without checking group lengths, so "1,,2" is 12. The exponent may
  // be longer than any integer type: with a zero mantissa the result is still 0, otherwise it
  // overflows. A tiny value such as 1e-40 is kept as a subnormal, and 1e-50 lies below the
  // smallest of those.
  const FloatCase cases[] = {
      {"1.5", Result::Ok, 1.5f},
      {"-0.25", Result::Ok, -0.25f},
      {"+3", Result::Ok, 3.0f},
      {" 2.5 ", Result::Ok, 2.5f},
      {".5", Result::Ok, 0.5f},
      {"5.", Result::Ok, 5.0f},
      {"1,234.5", Result::Ok, 1234.5f},
      {"1,,2", Result::Ok, 12.0f},
      {"1e3", Result::Ok, 1000.0f},
      {"2.5E-2", Result::Ok, 0.025f},
      {"1e+2", Result::Ok, 100.0f},
      {"0.1", Result::Ok, 0.1f},
      {"3.4028235e38", Result::Ok, 3.4028235e38f},
      {"1e-50", Result::Ok, 0.0f},  // too small: zero, not an error
      {"1e-40", Result::Ok, 1e-40f},
      {"0e999999999999999999", Result::Ok, 0.0f},
      {"1e39", Result::Overflow},
      {"-1e39", Result::Overflow},
      {"340282366920938463463374607431768211456000", Result::Overflow},
      {"1e99999999999999999999", Result::Overflow},
      {"", Result::Format},
      {".", Result::Format},
      {",5", Result::Format},  // a group separator needs a digit before it
      {"1.2.3", Result::Format},
      {"1.5,0", Result::Format},  // and stands before the decimal point only
      {"1e", Result::Format},
      {"1e+", Result::Format},
      {"e5", Result::Format},
      {"1 5", Result::Format},
      {"NaN", Result::Format},
      {"Infinity", Result::Format},
      {"0x1p3", Result::Format},
      {"1f", Result::Format},
  };
  for (const FloatCase& c : cases) {
    // No case expects -1, so a parse that reported success without giving a value would show, even
    // where 0 is expected.
    float v = -1;
    ASSERT_EQ(outcome(c.text, &v), c.result) << c.text;
    if (c.result == Result::Ok) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
  float negZero = 1;
  ASSERT_EQ(outcome("-0", &negZero), Result::Ok);
  // -0 compares equal to 0, so only the sign bit can tell them apart.
  EXPECT_TRUE(std::signbit(negZero));
}

TEST(NumberParse, CultureSignsAndSeparators) {
  const Table::NumberCulture german{.decimalSeparator = ",", .groupSeparator = "."};
  float v = 0;
  ASSERT_EQ(outcome("1.234,5", &v, german), Result::Ok);
  EXPECT_EQ(v, 1234.5f);
  // Here the comma is the decimal point, so the "." after it is a group separator in the fraction,
  // refused just like "1.5,0" in the default culture.
  EXPECT_EQ(outcome("1,234.5", &v, german), Result::Format);

  // Multi-byte separators and a typographic minus.
  const Table::NumberCulture french{
      .negativeSign = "\xE2\x88\x92", .decimalSeparator = ",", .groupSeparator = "\xE2\x80\xAF"};
  // The literal is split before each digit because a hex escape takes in every hex digit that
  // follows it.
  ASSERT_EQ(outcome("\xE2\x88\x92"
                    "1\xE2\x80\xAF"
                    "234,5",
                    &v, french),
            Result::Ok);
  EXPECT_EQ(v, -1234.5f);
  std::int32_t i = 0;
  ASSERT_EQ(outcome("\xE2\x88\x92"
                    "7",
                    &i, french),
            Result::Ok);
  EXPECT_EQ(i, -7);
  // The culture's negative sign replaces the ASCII minus rather than adding to it, for integers as
  // well.
  EXPECT_EQ(outcome("-7", &i, french), Result::Format);

  // Empty separators never match (and never loop).
  const Table::NumberCulture broken{.decimalSeparator = "", .groupSeparator = ""};
  EXPECT_EQ(outcome("12", &v, broken), Result::Ok);
  // With no decimal separator to match, the "." is just a character that belongs to no number.
  EXPECT_EQ(outcome("1.2", &v, broken), Result::Format);
}

}  // namespace
