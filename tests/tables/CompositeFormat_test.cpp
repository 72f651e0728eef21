// Composite format patterns: placeholders, alignment, escaped braces, number specs, and the
// malformed patterns that must be refused rather than half-printed.
#include "tables/CompositeFormat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Errors.h"

using namespace pelmora;

using Table::FormatArg;
using Table::formatComposite;

namespace {

struct Case {
  const char* pattern;
  std::vector<FormatArg> args;
  const char* expected;
};

// Exceptions are caught per case, so one refused pattern is reported with its text and the
// remaining cases still run.
void expectCases(const std::vector<Case>& cases, const Table::NumberCulture& culture = {}) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      EXPECT_EQ(formatComposite(c.pattern, c.args, culture), c.expected);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "threw: " << e.what();
    }
  }
}

// A positive width pads on the left, a negative one on the right, and longer text is never cut.
// Formatting comes before padding: 7 with D2 becomes "07", then gets two spaces to fill width 4.
// In "{{{0}}}" the outer pairs print single braces around the placeholder. In "{0:0}}}" the first
// two closing braces are literal text and the third ends the placeholder.
TEST(CompositeFormat, PlaceholdersAlignmentAndBraces) {
  expectCases({
      {"", {}, ""},
      {"no placeholders", {1}, "no placeholders"},
      {"{0}", {"레벨"}, "레벨"},
      {"{1} before {0}", {"a", "b"}, "b before a"},
      {"{0}{0}", {7}, "77"},
      {"{{0}} and {{{0}}}", {5}, "{0} and {5}"},
      {"}}{{", {}, "}{"},
      {"[{0,5}]", {"ab"}, "[   ab]"},
      {"[{0,-5}]", {"ab"}, "[ab   ]"},
      {"[{0 , -4 :D2}]", {7}, "[07  ]"},
      {"[{0,3}]", {"longer"}, "[longer]"},
      {"[{0,4}]", {"코인"}, "[  코인]"},              // counted in 16-bit characters
      {"[{0,4}]", {"\U0001F600"}, "[  \U0001F600]"},  // a pair of 16-bit characters
      {"{0:D}", {"text ignores its spec"}, "text ignores its spec"},
      {"{0}|{1}|{2}", {nullptr, true, false}, "|True|False"},
      {"{0}{1}", {'x', U'한'}, "x한"},
      {"{0}", {engine::Language::ChineseSimplified}, "ChineseSimplified"},
      {"{0:0}}}", {5}, "5}"},  // doubled braces inside a custom spec
  });
}

// Zeros in a spec set a minimum number of digits, not counting the sign, so -5 with "00" is "-05".
// A '#' place prints nothing for a leading zero, which makes 0 an empty text under "#". The sign
// goes before literal text, as in "-$1,500". The smallest 64-bit value needs care because its
// magnitude does not fit the signed type.
TEST(CompositeFormat, Integers) {
  expectCases({
      {"{0}", {-42}, "-42"},
      {"{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
      {"{0}", {std::numeric_limits<std::uint64_t>::max()}, "18446744073709551615"},
      {"{0}", {static_cast<signed char>(-3)}, "-3"},
      {"{0:00}", {5}, "05"},
      {"{0:00}", {100}, "100"},
      {"{0:00}", {-5}, "-05"},
      {"{0:D3}", {-7}, "-007"},
      {"{0:X}", {255}, "FF"},
      {"{0:x4}", {255}, "00ff"},
      {"{0:X}", {-1}, "FFFFFFFF"},  // two's complement at the argument's width
      {"{0:X}", {static_cast<std::int16_t>(-2)}, "FFFE"},
      {"{0:#,###,###,##0}", {0}, "0"},
      {"{0:#,###,###,##0}", {1234567}, "1,234,567"},
      {"{0:#,###,###,##0}", {-1234}, "-1,234"},
      {"{0:#,###,###,##0}", {std::numeric_limits<std::int64_t>::max()}, "9,223,372,036,854,775,807"},
      {"{0:N0}", {1234567}, "1,234,567"},
      {"{0:N}", {1234}, "1,234.00"},
      {"{0:F1}", {3}, "3.0"},
      {"{0:#}", {0}, ""},
      {"{0:0.0#}", {5}, "5.0"},
      {"{0:'#'0}", {5}, "#5"},
      {"{0:\\#0 pts}", {12}, "#12 pts"},
      {"{0:$#,##0}", {-1500}, "-$1,500"},
  });
}

// Without a spec, the switch to exponent form depends on the type: doubles change at 1e15, floats
// already at 1e7. With a spec, rounding works on the shortest decimal text. The double nearest
// 1.005 lies slightly below it, yet "0.00" gives "1.01". Rounding can carry into a new group, as
// 999.96 becomes "1,000.0".
TEST(CompositeFormat, FloatingPoint) {
  expectCases({
      {"{0}", {0.1}, "0.1"},
      {"{0}", {0.1f}, "0.1"},  // shortest text of the float, not of its double value
      {"{0}", {-2.5}, "-2.5"},
      {"{0}", {100.0}, "100"},
      {"{0}", {1e14}, "100000000000000"},
      {"{0}", {1e15}, "1E+15"},
      {"{0}", {1.5e-5}, "1.5E-05"},
      {"{0}", {0.0001}, "0.0001"},
      {"{0}", {1234567.0f}, "1234567"},
      {"{0}", {1e7f}, "1E+07"},
      {"{0}", {0.0}, "0"},
      {"{0}", {-0.0}, "0"},
      {"{0} {1} {2}",
       {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
        -std::numeric_limits<float>::infinity()},
       "NaN Infinity -Infinity"},
      {"{0:F2}", {3.14159}, "3.14"},
      {"{0:F1}", {2.25}, "2.3"},  // halves round away from zero
      {"{0:F1}", {0.15}, "0.2"},  // as the number reads, not as its binary value lies
      {"{0:F1}", {-2.25}, "-2.3"},
      {"{0:F0}", {9.5}, "10"},
      {"{0:F2}", {-0.001}, "0.00"},  // rounds to zero: no sign
      {"{0:F}", {1.0}, "1.00"},
      {"{0:N2}", {1234567.891}, "1,234,567.89"},
      {"{0:N1}", {999.96}, "1,000.0"},
      {"{0:0.00}", {1.005}, "1.01"},
      {"{0:0.##}", {1.5}, "1.5"},
      {"{0:0.##}", {2.0}, "2"},
      {"{0:#.#}", {0.5}, ".5"},
      {"{0:000.0}", {-3.14}, "-003.1"},
      {"{0:F3}", {1e20}, "100000000000000000000.000"},
  });
}

// The comma in "#,##0" marks grouping and is not printed as such; the culture's separator takes
// its place. The decimal separator also applies when there is no spec. Signs and separators are
// strings, since the minus and the narrow space used here take three bytes each in UTF-8.
TEST(CompositeFormat, CultureSuppliesSeparatorsAndSigns) {
  const Table::NumberCulture german{.decimalSeparator = ",", .groupSeparator = "."};
  const Table::NumberCulture french{.negativeSign = "\u2212", .groupSeparator = "\u202F"};
  expectCases(
      {{"{0:N2}", {1234.5}, "1.234,50"}, {"{0}", {0.25}, "0,25"}, {"{0:#,##0}", {1000000}, "1.000.000"}},
      german);
  expectCases({{"{0:N0}", {-12345}, "\u221212\u202F345"}}, french);
}

TEST(CompositeFormat, MalformedPatternsAndSpecsAreFormatErrors) {
  // Two arguments of different kinds let one list serve all cases: index 0 is an integer, index 1
  // a floating-point number for the specs that demand an integer, and index 2 is the first one out
  // of range.
  const std::vector<FormatArg> two{1, 2.5};
  struct Bad {
    const char* pattern;
    const char* expectedInMessage;
  };
  const Bad cases[] = {
      {"{2}", "refers to argument 2, but there are 2 arguments"},
      {"{0", "is not closed"},
      {"{0:00", "is not closed"},
      {"{", "is not closed"},
      {"a } b", "unmatched '}' at offset 2"},
      {"}", "unmatched '}'"},
      {"{x}", "must start with an argument number"},
      {"{ 0}", "must start with an argument number"},
      {"{-1}", "must start with an argument number"},
      {"{0,}", "alignment without a number"},
      {"{0 x}", "unexpected 'x'"},
      {"{0:{}", "'{' in its format specifier"},
      {"{99999999}", "too large"},
      {"{0,99999999}", "too large"},
      {"{0:Q}", "not supported for integers"},
      {"{0:G5}", "not supported"},
      {"{1:D2}", "needs an integer argument"},
      {"{1:X}", "needs an integer argument"},
      {"{0:0%}", "percent"},
      {"{0:0;(0)}", "sections"},
      {"{0:0.0E+0}", "exponent"},
      {"{0:0,}", "divides by a thousand"},
      {"{0:0,.0}", "divides by a thousand"},
      {"{0:0 and 0}", "digit places after text"},
      {"{0:'abc}", "unclosed quote"},
      {"{0:abc}", "no digit place"},
      {"{0:N100}", "precision above 99"},
  };
  // The check looks for a fragment, so the rest of a message may be reworded freely. Changing one
  // of these fragments means updating the table. An error of another type is not caught here and
  // ends the test at that pattern.
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.pattern);
    try {
      const std::string out = formatComposite(c.pattern, two);
      ADD_FAILURE() << "no error, gave \"" << out << "\"";
    } catch (const engine::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expectedInMessage), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(formatComposite("{0}", {}), engine::FormatError);
}

}  // namespace
