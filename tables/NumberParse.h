// Reading numbers from table cells in a given NumberCulture.
// Integers: optional white space, an optional sign, decimal digits, optional white space.
// Single-precision numbers also take group separators in the integral part, a decimal
// separator and an exponent. Failures are engine::FormatError or engine::OverflowError naming
// the text and the expected range.
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/Errors.h"
#include "tables/NumberCulture.h"

namespace pelmora {

namespace Table {

namespace detail {

enum class IntegerScan { Ok, Format, Overflow };

struct ScannedInteger {
  IntegerScan status;
  bool negative;
  std::uint64_t magnitude;  // valid when status is Ok
};

ScannedInteger scanInteger(std::string_view text, const NumberCulture& culture);

[[noreturn]] void throwIntegerError(IntegerScan status, std::string_view text, std::string_view min,
                                    std::string_view max);

/// The value of `s` as a T, or nothing when it does not fit.
template <std::integral T>
std::optional<T> fit(const ScannedInteger& s) {
  if (s.status != IntegerScan::Ok) return std::nullopt;
  if (s.negative) {
    if (s.magnitude == 0) return T(0);
    if constexpr (std::is_unsigned_v<T>) {
      return std::nullopt;
    } else {
      // The most negative value has a magnitude one past the largest positive value.
      const std::uint64_t limit = std::uint64_t(std::numeric_limits<T>::max()) + 1;
      if (s.magnitude > limit) return std::nullopt;
      return static_cast<T>(-static_cast<std::int64_t>(s.magnitude - 1) - 1);
    }
  }
  if (s.magnitude > std::uint64_t(std::numeric_limits<T>::max())) return std::nullopt;
  return static_cast<T>(s.magnitude);
}

}  // namespace detail

/// `text` read as an integer of type T. Throws FormatError when it is no integer, OverflowError
/// when it is one outside T's range.
template <std::integral T>
T parseInteger(std::string_view text, const NumberCulture& culture = {}) {
  const detail::ScannedInteger s = detail::scanInteger(text, culture);
  if (std::optional<T> v = detail::fit<T>(s)) return *v;
  detail::throwIntegerError(s.status == detail::IntegerScan::Ok ? detail::IntegerScan::Overflow : s.status,
                            text, std::to_string(std::numeric_limits<T>::min()),
                            std::to_string(std::numeric_limits<T>::max()));
}

/// `text` read as an integer of type T, or nothing when that fails for any reason.
template <std::integral T>
std::optional<T> tryParseInteger(std::string_view text, const NumberCulture& culture = {}) {
  return detail::fit<T>(detail::scanInteger(text, culture));
}

/// `text` read as a single-precision number, rounded to nearest. Throws FormatError when it is
/// no number, OverflowError when its value is too large for a float; tiny values become zero.
float parseSingle(std::string_view text, const NumberCulture& culture = {});

}  // namespace Table

}  // namespace pelmora
