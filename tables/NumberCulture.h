// How a locale writes numbers: its signs and its decimal and group separators (UTF-8 texts).
// Table cells are read with one of these, the invariant form by default; number formatting
// elsewhere (coin texts) uses the same description, so it stays a plain value with no logic.
#pragma once

#include <string>

namespace Table {

struct NumberCulture {
  std::string negativeSign = "-";
  std::string positiveSign = "+";
  std::string decimalSeparator = ".";
  std::string groupSeparator = ",";

  /// The culture-independent format: "-", "+", "." and ",". The shipped tables use it.
  static NumberCulture invariant() { return {}; }

  bool operator==(const NumberCulture&) const = default;
};

}  // namespace Table
