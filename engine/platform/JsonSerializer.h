// JSON text for plain records: compact, members in declaration order. A record lists its fields
// once, at namespace scope next to its type (engine/platform/JsonRecord.h, which is all a header
// declaring a record needs):
//
//   struct GameRecord { int level = 0; int cash = 0; bool sfx = true; bool vibration = true; };
//   PELMORA_JSON_RECORD(GameRecord, level, cash, sfx, vibration)
//
// toJson(record) writes {"level":0,"cash":0,"sfx":true,"vibration":true}; fromJson<GameRecord>(text)
// starts from a default-constructed record, fills the members present in the text, leaves the
// absent ones at their defaults and ignores unknown ones. Text that is not JSON, not an object,
// or holds a member of the wrong type (or an integer out of range) throws FormatError.
// fromJsonKeepingGoodMembers reads saved data that must not be lost whole for one bad member: it
// leaves such members at their defaults and lists them.
//
// Field types: bool, the integer types, enumerations (as their number), float, double,
// std::string, std::vector of any of these, and other records. Non-finite floats are written as
// null and read back as NaN.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/platform/JsonRecord.h"

namespace pelmora {

namespace engine {

using OrderedJson = nlohmann::ordered_json;

namespace json {

template <typename T>
struct IsVector : std::false_type {};
template <typename T, typename A>
struct IsVector<std::vector<T, A>> : std::true_type {};

/// The float as the shortest decimal that reads back as the same float, widened to double, so
/// 0.1f is written as 0.1 rather than 0.10000000149011612.
inline double widenFloat(float value) {
  if (!std::isfinite(value)) return static_cast<double>(value);
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (ec != std::errc()) return static_cast<double>(value);
  *end = '\0';
  return std::strtod(buffer, nullptr);
}

inline const char* typeName(const OrderedJson& j) {
  if (j.is_number_integer()) return "an integer";
  if (j.is_number_float()) return "a number";
  if (j.is_boolean()) return "a boolean";
  if (j.is_string()) return "a string";
  if (j.is_array()) return "an array";
  if (j.is_object()) return "an object";
  return "null";
}

[[noreturn]] inline void wrongType(const std::string& path, const char* expected, const OrderedJson& j) {
  throw FormatError("JSON member \"" + path + "\": expected " + expected + ", found " + typeName(j));
}

template <typename T>
OrderedJson write(const T& value);

template <typename T>
void read(const OrderedJson& j, T& out, const std::string& path);

template <Record T>
OrderedJson writeRecord(const T& record) {
  OrderedJson object = OrderedJson::object();
  std::apply([&](const auto&... f) { ((object[f.name] = write(record.*(f.member))), ...); },
             pelmoraJsonFields(static_cast<const T*>(nullptr)));
  return object;
}

template <Record T>
void readRecord(const OrderedJson& j, T& record, const std::string& path) {
  if (!j.is_object()) wrongType(path.empty() ? std::string("(root)") : path, "an object", j);
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              auto it = j.find(f.name);
              if (it != j.end()) read(*it, record.*(f.member), path.empty() ? f.name : path + "." + f.name);
            }(),
            ...);
      },
      pelmoraJsonFields(static_cast<const T*>(nullptr)));
}

template <typename T>
OrderedJson write(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value;
  } else if constexpr (std::is_integral_v<T>) {
    return value;
  } else if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_same_v<T, float>) {
    return widenFloat(value);
  } else if constexpr (std::is_same_v<T, double>) {
    return value;
  } else if constexpr (std::is_same_v<T, std::string>) {
    return value;
  } else if constexpr (IsVector<T>::value) {
    OrderedJson array = OrderedJson::array();
    for (const auto& element : value) array.push_back(write<typename T::value_type>(element));
    return array;
  } else if constexpr (Record<T>) {
    return writeRecord(value);
  } else {
    static_assert(sizeof(T) == 0,
                  "type is not supported by the JSON serializer; list it with PELMORA_JSON_RECORD");
  }
}

template <typename T>
void read(const OrderedJson& j, T& out, const std::string& path) {
  if constexpr (std::is_same_v<T, bool>) {
    if (!j.is_boolean()) wrongType(path, "a boolean", j);
    out = j.get<bool>();
  } else if constexpr (std::is_integral_v<T>) {
    if (j.is_number_unsigned()) {
      const auto v = j.get<std::uint64_t>();
      if (v > static_cast<std::uint64_t>(std::numeric_limits<T>::max()))
        throw FormatError("JSON member \"" + path + "\": " + j.dump() + " is out of range");
      out = static_cast<T>(v);
    } else if (j.is_number_integer()) {
      const auto v = j.get<std::int64_t>();
      if constexpr (std::is_signed_v<T>) {
        if (v < static_cast<std::int64_t>(std::numeric_limits<T>::min()) ||
            v > static_cast<std::int64_t>(std::numeric_limits<T>::max()))
          throw FormatError("JSON member \"" + path + "\": " + j.dump() + " is out of range");
      } else {
        // Only negative values reach here: non-negative ones are stored as unsigned.
        throw FormatError("JSON member \"" + path + "\": " + j.dump() + " is out of range");
      }
      out = static_cast<T>(v);
    } else {
      wrongType(path, "an integer", j);
    }
  } else if constexpr (std::is_enum_v<T>) {
    std::underlying_type_t<T> number{};
    read(j, number, path);
    out = static_cast<T>(number);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (j.is_null()) {
      out = std::numeric_limits<T>::quiet_NaN();
    } else if (j.is_number()) {
      const double v = j.get<double>();
      if (std::isfinite(v) && std::fabs(v) > static_cast<double>(std::numeric_limits<T>::max()))
        throw FormatError("JSON member \"" + path + "\": " + j.dump() + " is out of range");
      out = static_cast<T>(v);
    } else {
      wrongType(path, "a number", j);
    }
  } else if constexpr (std::is_same_v<T, std::string>) {
    if (!j.is_string()) wrongType(path, "a string", j);
    out = j.get<std::string>();
  } else if constexpr (IsVector<T>::value) {
    if (!j.is_array()) wrongType(path, "an array", j);
    T result;
    result.reserve(j.size());
    std::size_t index = 0;
    for (const auto& element : j) {
      typename T::value_type item{};
      read(element, item, path + "[" + std::to_string(index++) + "]");
      result.push_back(std::move(item));
    }
    out = std::move(result);
  } else if constexpr (Record<T>) {
    T fresh{};
    readRecord(j, fresh, path);
    out = std::move(fresh);
  } else {
    static_assert(sizeof(T) == 0,
                  "type is not supported by the JSON serializer; list it with PELMORA_JSON_RECORD");
  }
}

}  // namespace json

/// The record as a JSON value (for embedding in larger documents).
template <json::Record T>
OrderedJson toJsonValue(const T& record) {
  return json::writeRecord(record);
}

/// The record as compact JSON text, members in declaration order.
/// Throws ArgumentError when a text member is not valid UTF-8.
template <json::Record T>
std::string toJson(const T& record) {
  try {
    return json::writeRecord(record).dump();
  } catch (const nlohmann::json::exception& e) {
    throw ArgumentError(e.what());
  }
}

/// A fresh record filled from a JSON value. Throws FormatError for a member of the wrong type.
template <json::Record T>
T fromJsonValue(const OrderedJson& value) {
  T record{};
  json::readRecord(value, record, "");
  return record;
}

/// Like fromJsonValue, but a member that does not read (wrong type, out of range) keeps its
/// default instead of failing the whole record; the reader's message for each such member is
/// added to `rejected`. Throws FormatError only when the value is not an object.
template <json::Record T>
T fromJsonValueKeepingGoodMembers(const OrderedJson& value, std::vector<std::string>& rejected) {
  if (!value.is_object()) json::wrongType("(root)", "an object", value);
  T record{};
  std::apply(
      [&](const auto&... f) {
        (
            [&] {
              auto it = value.find(f.name);
              if (it == value.end()) return;
              // Read into a copy first: a failing nested member must not leave half a value.
              auto member = record.*(f.member);
              try {
                json::read(*it, member, f.name);
                record.*(f.member) = std::move(member);
              } catch (const FormatError& e) {
                rejected.emplace_back(e.what());
              }
            }(),
            ...);
      },
      pelmoraJsonFields(static_cast<const T*>(nullptr)));
  return record;
}

/// A fresh record filled from JSON text. Throws FormatError with the reader's message for text
/// that is not JSON, and for a member of the wrong type.
template <json::Record T>
T fromJson(std::string_view text) {
  OrderedJson value;
  try {
    value = OrderedJson::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(e.what());
  }
  return fromJsonValue<T>(value);
}

/// fromJson that keeps the members which read: see fromJsonValueKeepingGoodMembers. Throws
/// FormatError for text that is not JSON or not an object.
template <json::Record T>
T fromJsonKeepingGoodMembers(std::string_view text, std::vector<std::string>& rejected) {
  OrderedJson value;
  try {
    value = OrderedJson::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(e.what());
  }
  return fromJsonValueKeepingGoodMembers<T>(value, rejected);
}

}  // namespace engine

}  // namespace pelmora
