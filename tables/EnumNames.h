// Names of enumeration values, so that table cells and settings can name them. C++ has no
// reflection, so each enumeration that is read by name lists its names once, next to its type.
#pragma once

#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/base/Errors.h"
#include "tables/NumberParse.h"
#include "tables/Utf8.h"

namespace pelmora {

namespace Table {

/// One named value of an enumeration, as listed in EnumNames<E>::kEntries.
template <class E>
struct EnumEntry {
  /// The name tables write ("Apple").
  std::string_view name;
  /// The value the name stands for.
  E value;
};

/// Specialise for every enumeration that is read by name:
///
///   template <> struct Table::EnumNames<Fruit> {
///     static constexpr Table::EnumEntry<Fruit> kEntries[] = {{"Apple", Fruit::Apple}, {"Pear",
///     Fruit::Pear}};
///   };
template <class E>
struct EnumNames;

template <class E>
concept NamedEnum = std::is_enum_v<E> && requires {
  std::size(EnumNames<E>::kEntries);
};

/// The name of `value`, or the empty text when it has none.
template <NamedEnum E>
std::string_view enumName(E value) {
  for (const EnumEntry<E>& e : EnumNames<E>::kEntries)
    if (e.value == value) return e.name;
  return {};
}

namespace detail {

inline bool equalsAsciiIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

template <NamedEnum E>
[[noreturn]] void throwUnknownEnumName(std::string_view text) {
  std::string names;
  for (const EnumEntry<E>& e : EnumNames<E>::kEntries) {
    if (!names.empty()) names += ", ";
    names += e.name;
  }
  throw engine::ArgumentError("'" + std::string(text) + "' is not one of: " + names);
}

}  // namespace detail

/// Reads an enumeration value from `text`, with white space around it allowed:
/// - a text that starts with a digit or a sign is a number, taken as the value itself;
/// - otherwise it is one or more names joined by commas, combined bit by bit; with `ignoreCase`
///   the letters A to Z match in either case.
/// Throws engine::ArgumentError for a name that is none of the values (or an empty text),
/// engine::OverflowError for a number outside the enumeration's underlying type.
template <NamedEnum E>
E parseEnum(std::string_view text, bool ignoreCase) {
  using U = std::underlying_type_t<E>;
  const std::string_view t = utf8::trimWhiteSpace(text);
  if (t.empty()) detail::throwUnknownEnumName<E>(text);
  if ((t.front() >= '0' && t.front() <= '9') || t.front() == '-' || t.front() == '+') {
    const detail::ScannedInteger s = detail::scanInteger(t, NumberCulture{});
    if (s.status == detail::IntegerScan::Format) detail::throwUnknownEnumName<E>(text);
    if (std::optional<U> v = detail::fit<U>(s)) return static_cast<E>(*v);
    throw engine::OverflowError("'" + std::string(text) + "' is out of range for the enumeration");
  }
  std::make_unsigned_t<U> bits = 0;
  std::string_view rest = t;
  for (;;) {
    const std::size_t comma = rest.find(',');
    const std::string_view piece = utf8::trimWhiteSpace(rest.substr(0, comma));
    const EnumEntry<E>* found = nullptr;
    for (const EnumEntry<E>& e : EnumNames<E>::kEntries) {
      if (ignoreCase ? detail::equalsAsciiIgnoreCase(e.name, piece) : e.name == piece) {
        found = &e;
        break;
      }
    }
    if (found == nullptr) detail::throwUnknownEnumName<E>(text);
    bits |= static_cast<std::make_unsigned_t<U>>(found->value);
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  return static_cast<E>(static_cast<U>(bits));
}

}  // namespace Table

}  // namespace pelmora
