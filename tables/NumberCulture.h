// How a locale writes numbers: its signs and its decimal and group separators (UTF-8 texts).
// Table cells are read with one of these, the invariant form by default; number formatting
// elsewhere (coin texts) uses the same description, so it stays a plain value with no logic.
#pragma once

#include <string>

namespace pelmora {

namespace Table {

/// How a locale writes numbers: its signs and separators, each a UTF-8 text.
struct NumberCulture {
  /// Written before a negative number.
  std::string negativeSign = "-";
  /// Allowed before a positive number when reading; never written.
  std::string positiveSign = "+";
  /// Between the integral and the fractional digits.
  std::string decimalSeparator = ".";
  /// Between groups of three integral digits.
  std::string groupSeparator = ",";

  /// The culture-independent format: "-", "+", "." and ",". The shipped tables use it.
  static NumberCulture invariant() { return {}; }

  /// Equal when all four texts are.
  bool operator==(const NumberCulture&) const = default;
};

}  // namespace Table

}  // namespace pelmora
