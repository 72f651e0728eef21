// Typed reading of one table line: each Parse operation takes the next cell and converts it to a
// number, flag, text, list or enumeration value, with a default for empty cells. After a failed
// conversion, ResrcPosition() and LastValue() name the cell at fault.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ranges>
#include <string>
#include <type_traits>
#include <vector>

#include "tables/EnumNames.h"
#include "tables/ITableLineData.h"
#include "tables/NumberCulture.h"

namespace pelmora {

/// Reads the cells of an ITableLineData in order (the line must outlive the reader).
///
/// Most operations come in two forms: the output form writes into a variable passed as its
/// first argument (`reader.ParseInt(count)`, `reader.ParseInt(count, 1)`), the value form
/// returns the result (`int n = reader.ParseInt()`, `reader.ParseInt(1)`). A modifiable
/// variable given alone selects the output form. An empty cell, and every cell past the end
/// of the line, gives the default. Numbers are read in the reader's NumberCulture, invariant
/// unless set, and never the device's: data tables are written in one culture and must read the
/// same on every device, while texts shown to the player (the cash label) use the device's.
/// Failures: engine::FormatError, engine::OverflowError, engine::ArgumentError.
class CSVLineReader {
 public:
  /// A list of texts, or none (the default of ParseStrList).
  using StrList = std::optional<std::vector<std::string>>;

  /// Reads `lineData` from its current cell on, numbers in `culture` (invariant by default).
  explicit CSVLineReader(ITableLineData& lineData, Table::NumberCulture culture = {});

  /// True while the line has cells left; reading past the end still works and gives defaults.
  bool HasNext() const { return lineData->HasNext(); }
  /// The line's next cell; also stored as LastValue().
  std::string Next();
  /// Raw text of the cell read last; empty before the first read.
  const std::optional<std::string>& LastVal() const { return lastValue; }
  /// The same as LastVal.
  const std::optional<std::string>& LastValue() const { return lastValue; }
  /// Position of the cell read last, e.g. "10,AB".
  std::string ResrcPosition() const { return lineData->lastPosition(); }

  /// The culture numbers are read in.
  const Table::NumberCulture& numberCulture() const { return culture_; }
  /// Reads the following numbers in `culture`.
  void setNumberCulture(Table::NumberCulture culture) { culture_ = std::move(culture); }

  // Flags: true exactly when the text, in lower case, is "true"; never fails.
  /// Sets `outval` to the next cell as a flag, or to `defval` when the cell is empty.
  void ParseBool(bool& outval, bool defval = false);
  /// The next cell as a flag; `defval` when the cell is empty.
  [[nodiscard]] bool ParseBool(const bool& defval = false);

  // Integers.
  /// The next cell as an integer in 0..255 (`defval` when empty). Throws FormatError for a text that
  /// is no integer, OverflowError for one out of range; `outval` is then unchanged.
  void ParseByte(std::uint8_t& outval, std::uint8_t defval = 0);
  /// The next cell as an integer in 0..65535 (`defval` when empty); fails like ParseByte.
  void ParseUShort(std::uint16_t& outval, std::uint16_t defval = 0);
  /// The next cell as a 32-bit signed integer (`defval` when empty); fails like ParseByte.
  void ParseInt(std::int32_t& outval, std::int32_t defval = 0);
  /// The next cell as a 32-bit signed integer, `defval` when empty; fails like ParseByte.
  [[nodiscard]] std::int32_t ParseInt(const std::int32_t& defval = 0);
  /// The next cell as a 32-bit unsigned integer (`defval` when empty); fails like ParseByte.
  void ParseUInt(std::uint32_t& outval, std::uint32_t defval = 0);
  /// The next cell as a 64-bit signed integer (`defval` when empty); fails like ParseByte.
  void ParseLong(std::int64_t& outval, std::int64_t defval = 0);
  /// A text that is no valid 64-bit integer gives 0 (not `defval`) instead of failing.
  [[nodiscard]] std::int64_t ParseLong(const std::int64_t& defval = 0);
  /// The next cell as a 64-bit unsigned integer (`defval` when empty); fails like ParseByte.
  void ParseULong(std::uint64_t& outval, std::uint64_t defval = 0);

  // Single-precision numbers.
  /// The next cell as a single-precision number (`defval` when empty). Throws FormatError for a text
  /// that is no number, OverflowError for one too large for a float; `outval` is then unchanged.
  void ParseFloat(float& outval, float defval = 0);
  /// The next cell as a single-precision number, `defval` when empty; fails like the output form.
  [[nodiscard]] float ParseFloat(const float& defval = 0);

  // Texts.
  /// Sets `outval` to the next cell's text, or to `defval` when the cell is empty; never fails.
  void ParseString(std::optional<std::string>& outval, std::optional<std::string> defval = std::nullopt);
  /// The next cell's text; `defval` when the cell is empty. Never fails.
  [[nodiscard]] std::optional<std::string> ParseString(
      const std::optional<std::string>& defval = std::nullopt);

  /// A value name in any letter case, a number, or names joined by commas (combined bit by bit).
  template <Table::NamedEnum E>
  void ParseEnum(E& outval, E defval = E{}) {
    const std::string& cell = nextCell();
    outval = cell.empty() ? defval : Table::parseEnum<E>(cell, true);
  }
  /// The value form of ParseEnum: `defval` for an empty cell; throws ArgumentError for an unknown name.
  template <Table::NamedEnum E>
  [[nodiscard]] E ParseEnum(const E& defval = E{}) {
    const std::string& cell = nextCell();
    return cell.empty() ? defval : Table::parseEnum<E>(cell, true);
  }

  // Lists: the cell is split at every `delimeter`, empty pieces included ("1;;2" is 3 pieces).
  // The output forms store the new list in `outval` before converting, so after a failing
  // piece `outval` holds the values converted so far; the value forms build the list first.

  /// With `defaultIfZero`, a cell that is exactly "0" also gives `defval`.
  void ParseStrList(StrList& outval, char32_t delimeter = U';', StrList defval = std::nullopt,
                    bool defaultIfZero = false);
  /// An empty cell gives `defval`, or a new empty list when `defval` is null.
  [[nodiscard]] std::vector<std::string> ParseStrList(char32_t delimeter = U';',
                                                      const StrList& defval = std::nullopt);
  /// Each piece "true" or "false" in any letter case, white space around it allowed.
  void ParseBoolList(std::optional<std::vector<bool>>& outval, char32_t delimeter = U';',
                     std::optional<std::vector<bool>> defval = std::nullopt);
  /// Each piece an integer in 0..255; fails like ParseByte.
  void ParseByteList(std::optional<std::vector<std::uint8_t>>& outval, char32_t delimeter = U';',
                     std::optional<std::vector<std::uint8_t>> defval = std::nullopt);
  /// Each piece a 32-bit signed integer; fails like ParseByte.
  void ParseIntList(std::optional<std::vector<std::int32_t>>& outval, char32_t delimeter = U';',
                    std::optional<std::vector<std::int32_t>> defval = std::nullopt);
  /// The value form: `defval` for an empty cell; a failing piece throws, with no partial list.
  [[nodiscard]] std::optional<std::vector<std::int32_t>> ParseIntList(
      char32_t delimeter = U';', const std::optional<std::vector<std::int32_t>>& defval = std::nullopt);
  /// Each piece a 64-bit signed integer; fails like ParseByte.
  void ParseLongList(std::optional<std::vector<std::int64_t>>& outval, char32_t delimeter = U';',
                     std::optional<std::vector<std::int64_t>> defval = std::nullopt);
  /// Each piece a 64-bit unsigned integer; fails like ParseByte.
  void ParseULongList(std::optional<std::vector<std::uint64_t>>& outval, char32_t delimeter = U';',
                      std::optional<std::vector<std::uint64_t>> defval = std::nullopt);
  /// Each piece a single-precision number; fails like ParseFloat.
  void ParseFloatList(std::optional<std::vector<float>>& outval, char32_t delimeter = U';',
                      std::optional<std::vector<float>> defval = std::nullopt);
  /// The value form: `defval` for an empty cell; a failing piece throws, with no partial list.
  [[nodiscard]] std::optional<std::vector<float>> ParseFloatList(
      char32_t delimeter = U';', const std::optional<std::vector<float>>& defval = std::nullopt);

  // Repeated groups. `getter` is called `count` times (none when `count` <= 0) and typically
  // reads several cells through this reader.

  /// Every result, null ones too.
  template <class F>
  auto ParseMulti(int count, F&& getter) -> std::vector<std::invoke_result_t<F&>> {
    std::vector<std::invoke_result_t<F&>> list;
    list.reserve(reserveFor(count));
    for (int i = 0; i < count; ++i) list.push_back(getter());
    return list;
  }
  /// The results that are not null (an empty optional, a null pointer); optionals are unwrapped.
  template <class F>
  auto ParseMultiNotNull(int count, F&& getter) {
    std::vector<typename NotNull<std::invoke_result_t<F&>>::type> list;
    ParseMultiNotNull(count, list, std::forward<F>(getter));
    return list;
  }
  /// Sets `list` to a new list of the results that are not null.
  template <class T, class F>
  void ParseMultiNotNull(int count, std::vector<T>& list, F&& getter) {
    list = {};
    list.reserve(reserveFor(count));
    for (int i = 0; i < count; ++i) {
      auto result = getter();
      if (!result) continue;
      list.push_back(NotNull<decltype(result)>::take(std::move(result)));
    }
  }

  /// True when every element of `args` equals `p` (for pointers and references to engine
  /// objects: is the very same object); true when `args` is empty.
  template <class T, std::ranges::input_range R>
  static bool isAllSame(const T& p, const R& args) {
    return std::ranges::all_of(args, [&](const auto& a) { return a == p; });
  }
  /// The same test for a braced list: isAllSame(x, {a, b, c}).
  template <class T>
  static bool isAllSame(const T& p, std::initializer_list<T> args) {
    return std::ranges::all_of(args, [&](const T& a) { return a == p; });
  }

 private:
  template <class R>
  struct NotNull {
    using type = R;
    static R take(R&& r) { return std::move(r); }
  };
  template <class T>
  struct NotNull<std::optional<T>> {
    using type = T;
    static T take(std::optional<T>&& r) { return std::move(*r); }
  };
  // Room reserved up front is capped: a count read from a bad cell must not allocate wildly.
  static std::size_t reserveFor(int count) { return count <= 0 ? 0 : std::min<std::size_t>(count, 1024); }

  /// Reads the next cell into lastValue and returns it.
  const std::string& nextCell();
  template <class T, class Convert>
  void parseListInto(std::optional<std::vector<T>>& outval, char32_t delimeter,
                     std::optional<std::vector<T>>&& defval, Convert convert);

  ITableLineData* lineData;
  std::optional<std::string> lastValue;
  Table::NumberCulture culture_;
};

}  // namespace pelmora
