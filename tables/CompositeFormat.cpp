// Composite format patterns and the number specs their placeholders may carry.
#include "tables/CompositeFormat.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "engine/base/Errors.h"
#include "tables/Utf8.h"

namespace pelmora {

namespace Table {

namespace {

// Guards against absurd paddings and precisions in data ("{0,999999999}" would allocate a GB).
constexpr std::size_t kMaxIndex = 999'999;
// Checked while the digits are still being read, so the running width never gets near overflow.
constexpr std::size_t kMaxAlignment = 999'999;
// Applies to custom patterns; standard specifiers reach the same limit through their length in
// standardSpec.
constexpr int kMaxPrecision = 99;

[[noreturn]] void throwSpecError(std::string_view spec, std::string_view why) {
  throw engine::FormatError("Format specifier \"" + std::string(spec) + "\" " + std::string(why));
}

/// A number as a sign and the decimal digits of its magnitude, split at the decimal point.
struct Decimal {
  // Both decimalOf functions leave this false when the digits are all zero, so the text functions
  // can print the sign without checking for zero.
  bool negative = false;
  std::string integral;  // no leading zeros; empty for zero
  std::string fraction;  // exactly the requested number of decimals
};

// "007" becomes "7" and "000" becomes the empty string, which is how Decimal stores zero.
std::string stripLeadingZeros(std::string_view digits) {
  std::size_t i = 0;
  while (i < digits.size() && digits[i] == '0') ++i;
  return std::string(digits.substr(i));
}

// Integers need no rounding, so the decimals are plain zeros: 1234 with two decimals becomes
// "1234" and "00".
Decimal decimalOf(std::uint64_t magnitude, bool negative, int decimals) {
  Decimal d;
  d.negative = negative && magnitude != 0;
  if (magnitude != 0) d.integral = std::to_string(magnitude);
  d.fraction.assign(static_cast<std::size_t>(decimals), '0');
  return d;
}

/// A finite, non-zero floating-point value as the shortest digits that read back the same:
/// value = digits[0].digits[1..] × 10^exponent.
struct Shortest {
  bool negative;
  std::string digits;
  // Power of ten of the first digit: 1234.5 has digits "12345" and exponent 3, 0.0025 has "25" and
  // -3.
  int exponent;
};

// Gets the digits by parsing the scientific text of to_chars: 1234.5 is written as "1.2345e+03",
// the point is dropped and the part after 'e' is read as the exponent. NaN and infinity have no
// such form, so callers must filter them out first.
template <class F>
Shortest shortestOf(F value) {
  // The longest shortest-form double takes 24 characters: a sign, 17 digits, a point and an
  // exponent such as "e-308".
  char buffer[64];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
  Shortest s{false, {}, 0};
  if (text.front() == '-') {
    s.negative = true;
    text.remove_prefix(1);
  }
  const std::size_t e = text.find('e');
  std::string_view exponentText = text.substr(e + 1);
  // from_chars accepts a minus sign but not a plus, so "+03" would fail to parse and leave the
  // exponent at 0.
  if (exponentText.front() == '+') exponentText.remove_prefix(1);
  std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), s.exponent);
  for (char c : text.substr(0, e))
    if (c != '.') s.digits += c;
  return s;
}

/// `value` (finite) with `decimals` places. It is rounded from its shortest decimal form, half
/// away from zero, so 2.25 and 0.15 round up as they read rather than down as their binary
/// values would.
template <class F>
Decimal decimalOf(F value, int decimals) {
  // Works on text, not arithmetic: the digits are laid out around the point, cut to the wanted
  // places, rounded by a carry and split again. For 9.96 with one place, "9" and "96" are cut to
  // "99" with a round-up, which carries to "100" and splits into "10" and "0".
  Decimal d;
  d.fraction.assign(static_cast<std::size_t>(decimals), '0');
  // Negative zero also compares equal to 0 and leaves here without a sign.
  if (value == 0) return d;
  const Shortest s = shortestOf(value);
  const std::size_t places = static_cast<std::size_t>(decimals);
  std::string integral, fraction;
  if (s.exponent >= 0) {
    // An exponent of 3 means four integral digits, so 1500 with digits "15" is padded to "1500",
    // while 12.5 (exponent 1) splits into "12" and "5".
    const std::size_t integralDigits = static_cast<std::size_t>(s.exponent) + 1;
    integral = s.digits.substr(0, std::min(integralDigits, s.digits.size()));
    integral.append(integralDigits - integral.size(), '0');
    if (s.digits.size() > integralDigits) fraction = s.digits.substr(integralDigits);
  } else {
    // 0.0025 has exponent -3, so two zeros go before "25". The integral part stays empty.
    fraction = std::string(static_cast<std::size_t>(-s.exponent - 1), '0') + s.digits;
  }
  bool roundUp = false;
  if (fraction.size() > places) {
    // The first dropped digit alone decides. The sign is kept apart, so rounding the magnitude up
    // means rounding away from zero.
    roundUp = fraction[places] >= '5';
    fraction.resize(places);
  }
  // From here the fraction has exactly `places` digits, which the split of `all` below relies on.
  fraction.append(places - fraction.size(), '0');
  std::string all = integral + fraction;
  // Trailing nines turn into zeros until a digit can take the carry.
  if (roundUp) {
    std::size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    // The carry ran past the front, or there were no digits at all: 0.7 with no places leaves
    // `all` empty and becomes "1".
    if (i == 0) {
      all.insert(all.begin(), '1');
    } else {
      ++all[i - 1];
    }
  }
  // The last `places` characters are the fraction even when the carry added a digit, because that
  // digit goes in at the front.
  d.integral = stripLeadingZeros(std::string_view(all).substr(0, all.size() - places));
  d.fraction = all.substr(all.size() - places);
  // A value that rounds to zero prints without a sign: "-0.00" would read as a fault on screen.
  d.negative = s.negative && !(d.integral.empty() && d.fraction.find_first_not_of('0') == std::string::npos);
  return d;
}

// A separator goes before a digit when the digits left, itself included, are a multiple of three:
// in "1234567" that is before the 2 (six left) and the 5 (three left). The input must hold digits
// only, without a sign.
std::string grouped(std::string_view digits, const NumberCulture& culture) {
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i != 0 && (digits.size() - i) % 3 == 0) out += culture.groupSeparator;
    out += digits[i];
  }
  return out;
}

/// The "F" and "N" forms of a decimal.
std::string fixedText(const Decimal& d, bool group, const NumberCulture& culture) {
  std::string out = d.negative ? culture.negativeSign : std::string();
  // Zero is stored without integral digits, so the "0" in "0.50" is put back here. customText
  // deliberately differs and leaves it to the pattern.
  const std::string integral = d.integral.empty() ? std::string("0") : d.integral;
  out += group ? grouped(integral, culture) : integral;
  if (!d.fraction.empty()) out += culture.decimalSeparator + d.fraction;
  return out;
}

/// Shortest round-trip text: plain digits for moderate exponents, otherwise "d.dddE+XX".
template <class F>
std::string generalText(F value, int exponentLimit, const NumberCulture& culture) {
  // These must be handled before shortestOf, whose parsing needs an exponent in the text.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? culture.negativeSign + "Infinity" : "Infinity";
  if (value == 0) return "0";
  const Shortest s = shortestOf(value);
  const std::string& digits = s.digits;
  const int exponent = s.exponent;
  std::string out = s.negative ? culture.negativeSign : std::string();
  // With a limit of 15, 10^14 is still written in full and 10^15 becomes "1E+15"; at the low end
  // 0.0001 stays plain and 0.00001 becomes "1E-05".
  if (exponent >= exponentLimit || exponent < -4) {
    out += digits.substr(0, 1);
    if (digits.size() > 1) out += culture.decimalSeparator + digits.substr(1);
    const int magnitude = exponent < 0 ? -exponent : exponent;
    out += exponent < 0 ? "E-" : "E+";
    // The exponent has at least two digits; one of three, as in "E+100", is written as it is.
    if (magnitude < 10) out += '0';
    out += std::to_string(magnitude);
  } else if (exponent < 0) {
    out +=
        "0" + culture.decimalSeparator + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  } else {
    const std::size_t integralDigits = static_cast<std::size_t>(exponent) + 1;
    // 1200 has digits "12" and exponent 3, so zeros fill it up to four digits; 12.5 has more
    // digits than integral places and is split after the second.
    if (digits.size() <= integralDigits) {
      out += digits + std::string(integralDigits - digits.size(), '0');
    } else {
      out += digits.substr(0, integralDigits) + culture.decimalSeparator + digits.substr(integralDigits);
    }
  }
  return out;
}

/// A standard format specifier: one letter and an optional precision ("N2", "D", "x8").
struct StandardSpec {
  // Case is kept because it selects the hexadecimal digits; for the other supported letters both
  // cases mean the same.
  char letter;
  // Empty when not given, since the default depends on the letter: 2 for F and N, 1 for D and X.
  std::optional<int> precision;
};

// An empty result is no error: it tells the caller to read the spec as a custom pattern, as for
// "0.0". A letter with no meaning, such as "Q", is still returned and is refused by the caller's
// switch.
std::optional<StandardSpec> standardSpec(std::string_view spec) {
  if (spec.empty()) return StandardSpec{'G', std::nullopt};
  const char c = spec.front();
  if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return std::nullopt;
  for (char d : spec.substr(1))
    if (d < '0' || d > '9') return std::nullopt;
  StandardSpec s{c, std::nullopt};
  if (spec.size() > 1) {
    // One letter and two digits at most, so stoi below cannot overflow.
    if (spec.size() > 3) throwSpecError(spec, "has a precision above 99");
    s.precision = std::stoi(std::string(spec.substr(1)));
  }
  return s;
}

/// A custom digit pattern such as "#,##0.00 'pts'".
struct CustomSpec {
  // Literal text around the digit places, with quotes and escaping backslashes already removed.
  std::string prefix, suffix;
  int minIntegral = 0;  // '0' places before the point
  int minFraction = 0;  // '0' places after the point
  int maxFraction = 0;  // all places after the point
  // Set by a comma among the integral places wherever it stands: "#,##0" and "#,0" group alike, in
  // threes.
  bool group = false;
};

// Reads the pattern in one pass that moves from Before through Inside to After and never back, so
// there is one run of digit places with text on either side. What it can't honour raises an error
// instead of being printed as text.
CustomSpec customSpec(std::string_view spec) {
  CustomSpec c;
  enum { Before, Inside, After } stage = Before;
  bool point = false;
  bool lastWasComma = false;
  bool anyPlace = false;
  auto literal = [&](std::string_view text) {
    // Text after a place ends the run, even an empty pair of quotes; text before the first place
    // leaves the stage alone.
    if (stage == Inside) stage = After;
    (stage == Before ? c.prefix : c.suffix) += text;
  };
  for (std::size_t i = 0; i < spec.size(); ++i) {
    const char ch = spec[i];
    const bool placeChar = ch == '0' || ch == '#' || ch == '.' || ch == ',';
    if (placeChar) {
      if (stage == After) throwSpecError(spec, "has digit places after text; keep them together");
      stage = Inside;
      if (ch == '.') {
        if (point) throwSpecError(spec, "has more than one decimal point");
        if (lastWasComma)
          throwSpecError(spec, "divides by a thousand (a comma before the point); not supported");
        point = true;
      } else if (ch == ',') {
        if (point) throwSpecError(spec, "has a comma among its decimals");
        c.group = true;
      } else {
        anyPlace = true;
        if (point) {
          ++c.maxFraction;
          // A '0' makes the optional places before it required too: "0.0#" needs one decimal,
          // "0.#0" needs two.
          if (ch == '0') c.minFraction = c.maxFraction;
        } else if (ch == '0' || c.minIntegral > 0) {
          // Once a '0' has been seen, a later '#' counts as well, so "0#" asks for two digits.
          ++c.minIntegral;
        }
      }
      lastWasComma = ch == ',';
      continue;
    }
    if (lastWasComma && !point)
      throwSpecError(spec, "divides by a thousand (a comma after the last digit place); not supported");
    lastWasComma = false;
    if (ch == '\'' || ch == '"') {
      // Only the same kind of quote closes the text, so the other kind can stand inside it. A
      // backslash has no effect there.
      const std::size_t close = spec.find(ch, i + 1);
      if (close == std::string_view::npos) throwSpecError(spec, "has an unclosed quote");
      literal(spec.substr(i + 1, close - i - 1));
      // Stops on the closing quote, which the loop's increment then passes.
      i = close;
    } else if (ch == '\\') {
      if (i + 1 >= spec.size()) throwSpecError(spec, "ends with a lone backslash");
      // The escape covers a whole UTF-8 character, and adding its length leaves `i` on its last
      // byte for the loop to step over.
      const unsigned length = utf8::decode(spec.substr(i + 1)).length;
      literal(spec.substr(i + 1, length));
      i += length;
    } else if (ch == '%') {
      throwSpecError(spec, "uses a percent sign; not supported");
    } else if (ch == ';') {
      throwSpecError(spec, "has sections; not supported");
    } else if ((ch == 'E' || ch == 'e') && i + 1 < spec.size() &&
               (spec[i + 1] == '0' ||
                ((spec[i + 1] == '+' || spec[i + 1] == '-') && i + 2 < spec.size() && spec[i + 2] == '0'))) {
      // An E is an exponent only before a 0, or before a sign and a 0; in "0 EUR" it is ordinary
      // text.
      throwSpecError(spec, "has an exponent; not supported");
    } else if (spec.substr(i).starts_with("\u2030")) {
      throwSpecError(spec, "uses a per-mille sign; not supported");
    } else {
      // Bytes of a longer UTF-8 character arrive here one by one and stay together, as they all go
      // to the same side.
      literal(spec.substr(i, 1));
    }
  }
  // Repeats the check made in the loop, since a comma that ends the pattern has no following
  // character to trigger it.
  if (lastWasComma && !point)
    throwSpecError(spec, "divides by a thousand (a comma after the last digit place); not supported");
  if (c.maxFraction > kMaxPrecision) throwSpecError(spec, "has more than 99 decimal places");
  if (!anyPlace) throwSpecError(spec, "has no digit place (0 or #) for a number");
  return c;
}

// Expects `d` already rounded to c.maxFraction decimals; only zeros are dropped here. With "0.0#",
// 2.5 comes in as "2" and "50" and prints as 2.5.
std::string customText(Decimal d, const CustomSpec& c, const NumberCulture& culture) {
  // Optional decimals ('#') drop their trailing zeros.
  while (static_cast<int>(d.fraction.size()) > c.minFraction && d.fraction.back() == '0')
    d.fraction.pop_back();
  // No "0" is supplied for an empty integral part, so "#.##" prints 0.5 without a leading zero and
  // prints zero as an empty text.
  std::string integral = d.integral;
  // Padding comes before grouping so that the added zeros are grouped too: 7 with "0,000" becomes
  // "0007" and then "0,007".
  if (static_cast<int>(integral.size()) < c.minIntegral)
    integral.insert(0, static_cast<std::size_t>(c.minIntegral) - integral.size(), '0');
  // The sign goes before the prefix text, not directly before the digits.
  std::string out = d.negative ? culture.negativeSign : std::string();
  out += c.prefix;
  out += c.group ? grouped(integral, culture) : integral;
  if (!d.fraction.empty()) out += culture.decimalSeparator + d.fraction;
  out += c.suffix;
  return out;
}

std::string hexText(std::uint64_t bits, bool upper, int minDigits) {
  std::string out;
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  // The body runs once even for zero, which gives "0".
  do {
    out.insert(out.begin(), digits[bits & 0xF]);
    bits >>= 4;
  } while (bits != 0);
  if (static_cast<int>(out.size()) < minDigits)
    out.insert(0, static_cast<std::size_t>(minDigits) - out.size(), '0');
  return out;
}

// `magnitude` with `negative` serves the decimal forms and `twosComplement` only the hexadecimal
// one, so the caller must have cut the latter to the width of the original type.
std::string integerText(bool negative, std::uint64_t magnitude, std::uint64_t twosComplement,
                        std::string_view spec, const NumberCulture& culture) {
  if (auto s = standardSpec(spec)) {
    switch (s->letter) {
      case 'G':
      case 'g':
        // G with a precision leaves the switch and ends in the error below, like an unknown
        // letter.
        if (s->precision) break;
        return fixedText(decimalOf(magnitude, negative, 0), false, culture);
      case 'D':
      case 'd': {
        Decimal d = decimalOf(magnitude, negative, 0);
        // The default width of 1 turns the empty integral part of zero into "0". The sign is not
        // counted: -7 with D4 gives "-0007".
        const std::size_t width = static_cast<std::size_t>(s->precision.value_or(1));
        if (d.integral.size() < width) d.integral.insert(0, width - d.integral.size(), '0');
        return (d.negative ? culture.negativeSign : std::string()) + d.integral;
      }
      case 'X':
      case 'x':
        return hexText(twosComplement, s->letter == 'X', s->precision.value_or(1));
      case 'F':
      case 'f':
      case 'N':
      case 'n':
        return fixedText(decimalOf(magnitude, negative, s->precision.value_or(2)),
                         s->letter == 'N' || s->letter == 'n', culture);
    }
    throwSpecError(spec, "is not supported for integers (use D, X, F, N, G or digit places)");
  }
  const CustomSpec c = customSpec(spec);
  // The decimals of an integer are all zeros, so 5 prints as 5.00 with "0.00" and as plain 5 with
  // "0.##".
  return customText(decimalOf(magnitude, negative, c.maxFraction), c, culture);
}

template <class F>
std::string floatText(F value, std::string_view spec, const NumberCulture& culture) {
  // 15 for double and 6 + 1 = 7 for float.
  const int exponentLimit = std::numeric_limits<F>::digits10 + (sizeof(F) == sizeof(float) ? 1 : 0);
  // NaN and the infinities return before the spec is looked at, so even a malformed one raises no
  // error for them.
  if (!std::isfinite(value)) return generalText(value, exponentLimit, culture);
  if (auto s = standardSpec(spec)) {
    switch (s->letter) {
      case 'G':
      case 'g':
        if (s->precision) break;
        return generalText(value, exponentLimit, culture);
      case 'F':
      case 'f':
      case 'N':
      case 'n':
        return fixedText(decimalOf(value, s->precision.value_or(2)), s->letter == 'N' || s->letter == 'n',
                         culture);
      case 'D':
      case 'd':
      case 'X':
      case 'x':
        throwSpecError(spec, "needs an integer argument");
    }
    throwSpecError(spec, "is not supported for numbers (use F, N, G or digit places)");
  }
  const CustomSpec c = customSpec(spec);
  return customText(decimalOf(value, c.maxFraction), c, culture);
}

/// Length in 16-bit characters, as alignment counts it.
std::size_t utf16Length(std::string_view text) {
  std::size_t n = 0;
  while (!text.empty()) {
    const utf8::Decoded d = utf8::decode(text);
    // A code point above U+FFFF takes a surrogate pair in UTF-16 and counts as 2; an invalid
    // sequence counts as 1 for each step of the decoder.
    n += d.valid && d.codePoint > 0xFFFF ? 2 : 1;
    text.remove_prefix(d.length);
  }
  return n;
}

[[noreturn]] void throwPatternError(std::string_view pattern, const std::string& why) {
  throw engine::FormatError("Format pattern \"" + std::string(pattern) + "\": " + why);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

FormatArg::FormatArg(char32_t value) {
  std::string text;
  if (!utf8::encode(value, text)) utf8::encode(U'\uFFFD', text);
  value_ = std::move(text);
}

std::string FormatArg::format(std::string_view spec, const NumberCulture& culture) const {
  struct Visitor {
    std::string_view spec;
    const NumberCulture& culture;
    std::string operator()(std::monostate) const { return {}; }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const Signed& v) const {
      const bool negative = v.value < 0;
      // Negating as unsigned is defined for the smallest 64-bit value too, whose magnitude 2^63
      // does not fit a signed integer.
      const std::uint64_t magnitude = negative ? std::uint64_t(0) - static_cast<std::uint64_t>(v.value)
                                               : static_cast<std::uint64_t>(v.value);
      // Cuts the sign extension back to the original width, so an 8-bit -1 prints as FF with "X".
      // A shift by 64 would be undefined, hence the separate case.
      const std::uint64_t mask = v.bits >= 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << v.bits) - 1;
      return integerText(negative, magnitude, static_cast<std::uint64_t>(v.value) & mask, spec, culture);
    }
    std::string operator()(const Unsigned& v) const {
      return integerText(false, v.value, v.value, spec, culture);
    }
    // Kept as a float so that 0.1f yields "0.1" and not the longer digits it would have as a
    // double.
    std::string operator()(float v) const { return floatText(v, spec, culture); }
    std::string operator()(double v) const { return floatText(v, spec, culture); }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Visitor{spec, culture}, value_);
}

// Scans once from left to right; each round handles a doubled brace, a run of plain text or one
// whole placeholder. The first problem throws, so no partial result is returned.
std::string formatComposite(std::string_view pattern, std::span<const FormatArg> args,
                            const NumberCulture& culture) {
  std::string out;
  out.reserve(pattern.size() + 16 * args.size());
  const std::size_t n = pattern.size();
  std::size_t i = 0;
  while (i < n) {
    const char c = pattern[i];
    if (c == '}') {
      if (i + 1 < n && pattern[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throwPatternError(pattern,
                        "unmatched '}' at offset " + std::to_string(i) + " (write \"}}\" for a brace)");
    }
    if (c != '{') {
      // Copies everything up to the next brace at once. Braces are ASCII, so the cut never falls
      // inside a UTF-8 character.
      const std::size_t next = pattern.find_first_of("{}", i);
      const std::size_t end = next == std::string_view::npos ? n : next;
      out.append(pattern.substr(i, end - i));
      i = end;
      continue;
    }
    if (i + 1 < n && pattern[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }

    // A placeholder: "{" index ["," alignment] [":" spec] "}".
    const std::size_t open = i;
    auto fail = [&](const std::string& why) {
      throwPatternError(pattern, "placeholder at offset " + std::to_string(open) + " " + why);
    };
    auto skipSpaces = [&] {
      while (i < n && pattern[i] == ' ') ++i;
    };
    ++i;
    if (i >= n || !isDigit(pattern[i])) {
      // Without any later '}' the brace was probably meant literally, so the message suggests
      // doubling it.
      if (pattern.find('}', i) == std::string_view::npos) fail("is not closed (write \"{{\" for a brace)");
      fail("must start with an argument number");
    }
    std::size_t index = 0;
    while (i < n && isDigit(pattern[i])) {
      index = index * 10 + static_cast<std::size_t>(pattern[i] - '0');
      // Testing after each digit keeps the index small enough that the next multiplication cannot
      // overflow.
      if (index > kMaxIndex) fail("has an argument number that is too large");
      ++i;
    }
    skipSpaces();
    // Zero stands for no alignment, so "{0,0}" behaves like "{0}".
    std::size_t width = 0;
    bool leftAlign = false;
    if (i < n && pattern[i] == ',') {
      ++i;
      skipSpaces();
      if (i < n && pattern[i] == '-') {
        leftAlign = true;
        ++i;
      }
      if (i >= n || !isDigit(pattern[i])) fail("has an alignment without a number");
      while (i < n && isDigit(pattern[i])) {
        width = width * 10 + static_cast<std::size_t>(pattern[i] - '0');
        if (width > kMaxAlignment) fail("has an alignment that is too large");
        ++i;
      }
      skipSpaces();
    }
    // Built as a copy because doubled braces shrink to one, so it may differ from the pattern's
    // own text.
    std::string spec;
    if (i < n && pattern[i] == ':') {
      ++i;
      for (;;) {
        if (i >= n) fail("is not closed");
        const char s = pattern[i];
        if (s == '}') {
          // Pairs are taken from the left: in "{0:N2}}}" the first two braces put a '}' into the
          // spec and the third closes the placeholder.
          if (i + 1 < n && pattern[i + 1] == '}') {
            spec += '}';
            i += 2;
            continue;
          }
          break;
        }
        if (s == '{') {
          if (i + 1 < n && pattern[i + 1] == '{') {
            spec += '{';
            i += 2;
            continue;
          }
          fail("has a '{' in its format specifier (write \"{{\" for a brace)");
        }
        spec += s;
        ++i;
      }
    }
    if (i >= n) fail("is not closed");
    if (pattern[i] != '}') fail("has an unexpected '" + std::string(1, pattern[i]) + "'");
    ++i;
    // Checked after the whole placeholder has been read, so its syntax errors are reported first.
    // Arguments that no placeholder uses are accepted.
    if (index >= args.size()) {
      fail("refers to argument " + std::to_string(index) + ", but there " +
           (args.size() == 1 ? std::string("is 1 argument")
                             : "are " + std::to_string(args.size()) + " arguments"));
    }

    // An unsuitable spec throws from here with a message that quotes the spec, not the pattern.
    const std::string text = args[index].format(spec, culture);
    const std::size_t length = width > 0 ? utf16Length(text) : 0;
    // The comparison keeps the unsigned subtraction from wrapping; a text wider than the alignment
    // is kept whole, never cut.
    const std::size_t pad = length < width ? width - length : 0;
    if (!leftAlign) out.append(pad, ' ');
    out += text;
    if (leftAlign) out.append(pad, ' ');
  }
  return out;
}

}  // namespace Table

}  // namespace pelmora
