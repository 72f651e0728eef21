// Number syntax of table cells. Scanning is done by hand so that the culture's signs and
// separators (any UTF-8 texts) are honoured; the decimal-to-binary rounding of floats is left
// to std::from_chars on a normalised copy.
#include "tables/NumberParse.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "tables/Utf8.h"

namespace pelmora {

namespace Table {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

/// Consumes `token` at the front of `text` when it is there; an empty token never matches.
bool consume(std::string_view& text, std::string_view token) {
  if (token.empty() || !text.starts_with(token)) return false;
  text.remove_prefix(token.size());
  return true;
}

/// Consumes a leading sign; true when it is the negative one.
bool consumeSign(std::string_view& text, const NumberCulture& culture) {
  if (consume(text, culture.negativeSign)) return true;
  consume(text, culture.positiveSign);
  return false;
}

std::string quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

}  // namespace

namespace detail {

ScannedInteger scanInteger(std::string_view text, const NumberCulture& culture) {
  std::string_view rest = utf8::trimWhiteSpace(text);
  const bool negative = consumeSign(rest, culture);
  if (rest.empty()) return {IntegerScan::Format, negative, 0};
  std::uint64_t value = 0;
  bool overflow = false;
  for (char c : rest) {
    if (!isDigit(c)) return {IntegerScan::Format, negative, 0};
    const unsigned digit = unsigned(c - '0');
    if (value > (UINT64_MAX - digit) / 10)
      overflow = true;
    else
      value = value * 10 + digit;
  }
  // The whole text is checked first: a long run of digits followed by junk is a format error.
  if (overflow) return {IntegerScan::Overflow, negative, 0};
  return {IntegerScan::Ok, negative, value};
}

void throwIntegerError(IntegerScan status, std::string_view text, std::string_view min,
                       std::string_view max) {
  const std::string range = "an integer from " + std::string(min) + " to " + std::string(max);
  if (status == IntegerScan::Overflow)
    throw engine::OverflowError(quoted(text) + " is out of range: expected " + range);
  throw engine::FormatError(quoted(text) + " is not " + range);
}

}  // namespace detail

float parseSingle(std::string_view text, const NumberCulture& culture) {
  const auto formatError = [&] { return engine::FormatError(quoted(text) + " is not a number"); };

  std::string_view rest = utf8::trimWhiteSpace(text);
  const bool negative = consumeSign(rest, culture);

  // Normalised form for from_chars: [-]digits[.digits][e[-]digits].
  std::string normal;
  normal.reserve(rest.size() + 4);
  if (negative) normal.push_back('-');

  std::size_t intDigits = 0, fracDigits = 0;
  std::size_t significantIntDigits = 0;  // integral digits after leading zeros
  std::size_t fracLeadingZeros = 0;      // zeros before the first non-zero fraction digit
  bool fracNonZeroSeen = false;
  while (!rest.empty()) {
    if (isDigit(rest.front())) {
      if (significantIntDigits > 0 || rest.front() != '0') ++significantIntDigits;
      normal.push_back(rest.front());
      rest.remove_prefix(1);
      ++intDigits;
    } else if (intDigits > 0 && !rest.starts_with(culture.decimalSeparator) &&
               consume(rest, culture.groupSeparator)) {
      // Group separators are accepted anywhere after the first digit of the integral part.
    } else {
      break;
    }
  }
  if (consume(rest, culture.decimalSeparator)) {
    normal.push_back('.');
    while (!rest.empty() && isDigit(rest.front())) {
      if (!fracNonZeroSeen) {
        if (rest.front() == '0')
          ++fracLeadingZeros;
        else
          fracNonZeroSeen = true;
      }
      normal.push_back(rest.front());
      rest.remove_prefix(1);
      ++fracDigits;
    }
  }
  if (intDigits + fracDigits == 0) throw formatError();
  if (intDigits == 0) normal.insert(normal.begin() + (negative ? 1 : 0), '0');

  std::int64_t exponent = 0;
  if (!rest.empty() && (rest.front() == 'e' || rest.front() == 'E')) {
    rest.remove_prefix(1);
    const bool expNegative = consumeSign(rest, culture);
    if (rest.empty() || !isDigit(rest.front())) throw formatError();
    normal.push_back('e');
    if (expNegative) normal.push_back('-');
    while (!rest.empty() && isDigit(rest.front())) {
      if (exponent < 1'000'000'000'000) exponent = exponent * 10 + (rest.front() - '0');
      normal.push_back(rest.front());
      rest.remove_prefix(1);
    }
    if (expNegative) exponent = -exponent;
  }
  if (!rest.empty()) throw formatError();

  float value = 0;
  const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small: the decimal exponent of the leading digit tells which.
    const std::int64_t lead = significantIntDigits > 0 ? std::int64_t(significantIntDigits) - 1
                                                       : -std::int64_t(fracLeadingZeros) - 1;
    if (lead + exponent >= 0)
      throw engine::OverflowError(quoted(text) + " is out of range for a single-precision number");
    return negative ? -0.0f : 0.0f;
  }
  if (ec != std::errc() || end != normal.data() + normal.size()) throw formatError();
  if (std::isinf(value))
    throw engine::OverflowError(quoted(text) + " is out of range for a single-precision number");
  return value;
}

}  // namespace Table

}  // namespace pelmora
