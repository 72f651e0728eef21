// Composite format patterns: "{0}" is replaced by the first argument's text, "{1,-8:N2}" by the
// second argument left-aligned in 8 characters with two decimals. Localised texts carry these
// patterns, so translators can reorder arguments; a bad pattern is a FormatError naming it.
#pragma once

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "engine/platform/Language.h"
#include "tables/NumberCulture.h"

namespace pelmora {

namespace Table {

namespace detail {
template <class T>
concept CharacterType = std::same_as<T, char> || std::same_as<T, wchar_t> || std::same_as<T, char8_t> ||
    std::same_as<T, char16_t> || std::same_as<T, char32_t>;
template <class T>
concept PlainInteger = std::integral<T> && !std::same_as<T, bool> && !CharacterType<T>;
}  // namespace detail

/// One argument of a format pattern: a number, a flag, a text, a character, a language or null
/// (which prints as the empty text).
class FormatArg {
 public:
  /// Null: prints as the empty text whatever the format specifier asks.
  FormatArg(std::nullptr_t) {}
  /// A flag: prints as "True" or "False".
  FormatArg(bool value) : value_(value) {}
  /// Any integer type but bool and the character types; keeps its width for hexadecimal.
  template <detail::PlainInteger T>
  FormatArg(T value) : value_(integer(value)) {}
  /// A single-precision number; "G" gives its shortest text as a float.
  FormatArg(float value) : value_(value) {}
  /// A double-precision number.
  FormatArg(double value) : value_(value) {}
  /// Taken as a double (its extra precision is dropped).
  FormatArg(long double value) : value_(static_cast<double>(value)) {}
  /// One byte, printed as a text of that byte.
  FormatArg(char value) : value_(std::string(1, value)) {}
  /// A code point; one that is no Unicode scalar value prints as U+FFFD.
  FormatArg(char32_t value);
  /// A text; a null pointer prints as the empty text.
  FormatArg(const char* value) : value_(value ? std::string(value) : std::string()) {}
  /// A text, copied.
  FormatArg(std::string_view value) : value_(std::string(value)) {}
  /// A text.
  FormatArg(std::string value) : value_(std::move(value)) {}
  /// A language, printed as its name ("English").
  FormatArg(engine::Language value) : value_(std::string(engine::toString(value))) {}

  /// The argument's text for one placeholder: `spec` is what follows the colon (may be empty).
  std::string format(std::string_view spec, const NumberCulture& culture) const;

 private:
  struct Signed {
    std::int64_t value;
    unsigned bits;  // width of the original type, for hexadecimal of negative values
  };
  struct Unsigned {
    std::uint64_t value;
  };
  using Value = std::variant<std::monostate, bool, Signed, Unsigned, float, double, std::string>;

  template <class T>
  static Value integer(T value) {
    if constexpr (std::is_signed_v<T>) {
      return Signed{value, static_cast<unsigned>(sizeof(T) * 8)};
    } else {
      return Unsigned{value};
    }
  }

  Value value_;
};

/// A value that can be passed where a FormatArg is expected.
template <class T>
concept FormatArgument = std::is_constructible_v<FormatArg, T>;

/// Replaces the placeholders of `pattern` with the texts of `args`.
///
/// Placeholder: "{" index ["," alignment] [":" spec] "}". Spaces may follow the index and
/// surround the alignment. A positive alignment pads on the left, a negative one on the right,
/// counting 16-bit characters. "{{" and "}}" stand for literal braces, also inside a spec.
///
/// Specs for numbers (texts, flags and null ignore theirs):
///   - empty or G: integers in plain digits; floating-point numbers in the shortest text that
///     reads back the same, in exponent form ("1E+15", "1E-05") from 10^15 on (10^7 for float)
///     and below 10^-4;
///   - D[n]: integers with at least n digits; X[n], x[n]: hexadecimal, at least n digits;
///   - F[n]: n decimals (default 2); N[n]: the same with group separators. Floating-point
///     numbers round half away from zero as their shortest text reads (2.25 gives 2.3);
///   - custom: "0" and "#" digit places with one "." and "," grouping among the integral places
///     ("#,##0", "00", "0.0#"), text before or after them, quoted ('..' or "..") or escaped with
///     "\\" where it would otherwise be read as a place.
/// Percent and per-mille signs, exponents, ";" sections and divisions by trailing commas are not
/// supported and raise FormatError, as do an index without argument, unbalanced braces and any
/// other malformed placeholder.
std::string formatComposite(std::string_view pattern, std::span<const FormatArg> args,
                            const NumberCulture& culture = NumberCulture::invariant());

}  // namespace Table

}  // namespace pelmora
