// The culture settings that number texts depend on. Formatting takes one explicitly so that labels
// can follow the device's culture while tests and data stay on the invariant one.
#pragma once

#include <string>

struct NumberFormatCulture {
  /// Put between groups of three integer digits (UTF-8; some cultures use a no-break space).
  std::string groupSeparator = ",";
  /// Put between the integer and the fraction digits.
  std::string decimalSeparator = ".";

  /// Comma groups, point decimals.
  static const NumberFormatCulture& invariant() {
    static const NumberFormatCulture culture{};
    return culture;
  }
};
