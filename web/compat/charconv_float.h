// Floating-point std::to_chars / std::from_chars for emscripten's libc++ 14, which declares the
// integer forms only. Web build only: force-included there, compiled natively by its test.
//
// to_chars gives the shortest text that reads back as the same value (the contract the JSON
// writer and the number formatter rely on): the fewest significant digits, tried upwards, whose
// correctly rounded printf form parses back equal. from_chars reads the plain decimal form.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace pelmora_compat {

template <class F>
F parseBack(const char* text) {
  if constexpr (sizeof(F) == sizeof(float))
    return std::strtof(text, nullptr);
  else
    return std::strtod(text, nullptr);
}

// Shortest printf form of `value` with conversion 'g' (general), 'e' (scientific) or 'f' (fixed):
// the fewest digits that read back equal. Writes into `buffer`, returns its length.
template <class F>
int shortest(char (&buffer)[512], F value, char conversion) {
  const char format[] = {'%', '.', '*', conversion, '\0'};
  constexpr int kMaxDigits = sizeof(F) == sizeof(float) ? 9 : 17;
  // 'g' counts significant digits, 'e' and 'f' digits after the point.
  const int from = conversion == 'g' ? 1 : 0;
  const int to = conversion == 'f' ? 400 : (conversion == 'g' ? kMaxDigits : kMaxDigits - 1);
  int length = 0;
  for (int p = from; p <= to; ++p) {
    length = std::snprintf(buffer, sizeof buffer, format, p, static_cast<double>(value));
    if (length < 0 || length >= static_cast<int>(sizeof buffer)) return -1;
    if (parseBack<F>(buffer) == value) break;
  }
  return length;
}

// printf conversion 'g', 'e' or 'f' with the fewest digits that round-trip, or 'p' (plain: the
// shorter of fixed and scientific, fixed on a tie); `precision` >= 0 asks for exactly that many.
template <class F>
std::to_chars_result toChars(char* first, char* last, F value, char conversion, int precision = -1) {
  char buffer[512];
  int length = 0;
  if (std::isnan(value) || std::isinf(value)) {
    length = std::snprintf(
        buffer, sizeof buffer, "%s",
        std::isnan(value) ? (std::signbit(value) ? "-nan" : "nan") : (value < 0 ? "-inf" : "inf"));
  } else if (precision >= 0) {
    const char format[] = {'%', '.', '*', conversion == 'p' ? 'g' : conversion, '\0'};
    length = std::snprintf(buffer, sizeof buffer, format, precision, static_cast<double>(value));
    if (length >= static_cast<int>(sizeof buffer)) length = -1;
  } else if (conversion == 'p') {
    char scientific[512];
    const int fixedLength = shortest(buffer, value, 'f');
    const int scientificLength = shortest(scientific, value, 'e');
    if (fixedLength < 0 || (scientificLength >= 0 && scientificLength < fixedLength)) {
      std::memcpy(buffer, scientific, sizeof buffer);
      length = scientificLength;
    } else {
      length = fixedLength;
    }
  } else {
    length = shortest(buffer, value, conversion);
  }
  if (length < 0 || length > last - first) return {last, std::errc::value_too_large};
  std::memcpy(first, buffer, static_cast<std::size_t>(length));
  return {first + length, std::errc()};
}

// Plain decimal text: [-]digits[.digits][(e|E)[+|-]digits], as std::from_chars reads it.
template <class F>
std::from_chars_result fromChars(const char* first, const char* last, F& value) {
  const char* p = first;
  auto digit = [&](const char* at) { return at < last && *at >= '0' && *at <= '9'; };
  if (p < last && *p == '-') ++p;
  const char* mantissa = p;
  while (digit(p)) ++p;
  if (p < last && *p == '.') {
    ++p;
    while (digit(p)) ++p;
  }
  if (p == mantissa || (p == mantissa + 1 && *mantissa == '.')) return {first, std::errc::invalid_argument};
  if (p < last && (*p == 'e' || *p == 'E')) {
    const char* e = p + 1;
    if (e < last && (*e == '+' || *e == '-')) ++e;
    if (digit(e)) {
      while (digit(e)) ++e;
      p = e;
    }
  }
  char buffer[512];
  const std::size_t length = static_cast<std::size_t>(p - first);
  if (length >= sizeof buffer) return {first, std::errc::invalid_argument};
  std::memcpy(buffer, first, length);
  buffer[length] = '\0';
  errno = 0;
  const F parsed = parseBack<F>(buffer);
  // strtod reports ERANGE for results below the normal range too; only infinity and a non-zero
  // text read as zero are out of range.
  bool nonZero = false;
  for (const char* c = mantissa; c < p && *c != 'e' && *c != 'E'; ++c) nonZero |= *c >= '1' && *c <= '9';
  if (errno == ERANGE && (std::isinf(parsed) || (parsed == 0 && nonZero)))
    return {p, std::errc::result_out_of_range};
  value = parsed;
  return {p, std::errc()};
}

inline char conversionOf(std::chars_format format) {
  if (format == std::chars_format::scientific) return 'e';
  if (format == std::chars_format::fixed) return 'f';
  return 'g';
}

}  // namespace pelmora_compat

#if defined(__EMSCRIPTEN__)
namespace std {
inline to_chars_result to_chars(char* first, char* last, float value) {
  return pelmora_compat::toChars(first, last, value, 'p');
}
inline to_chars_result to_chars(char* first, char* last, double value) {
  return pelmora_compat::toChars(first, last, value, 'p');
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format) {
  return pelmora_compat::toChars(first, last, value, pelmora_compat::conversionOf(format));
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format) {
  return pelmora_compat::toChars(first, last, value, pelmora_compat::conversionOf(format));
}
inline to_chars_result to_chars(char* first, char* last, float value, chars_format format, int precision) {
  return pelmora_compat::toChars(first, last, value, pelmora_compat::conversionOf(format), precision);
}
inline to_chars_result to_chars(char* first, char* last, double value, chars_format format, int precision) {
  return pelmora_compat::toChars(first, last, value, pelmora_compat::conversionOf(format), precision);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value,
                                    chars_format = chars_format::general) {
  return pelmora_compat::fromChars(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value,
                                    chars_format = chars_format::general) {
  return pelmora_compat::fromChars(first, last, value);
}
}  // namespace std
#endif
