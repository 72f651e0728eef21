// Fuzz target for the typed line reader and the number syntax. The input is read as CSV; every
// cell goes through every parse operation in the culture the first byte picks. Only the
// documented errors may come out, the reader must name the cell afterwards, and the integer
// readers of all widths must agree with one another.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "tables/CSVLineData.h"
#include "tables/CSVLineReader.h"
#include "tables/CsvParser.h"
#include "tables/NumberParse.h"

using namespace pelmora;

enum class Flags : std::int16_t { None = 0, Red = 1, Green = 2, Blue = 4, Negative = -8 };

template <>
struct Table::EnumNames<Flags> {
  static constexpr Table::EnumEntry<Flags> kEntries[] = {{"None", Flags::None},
                                                         {"Red", Flags::Red},
                                                         {"Green", Flags::Green},
                                                         {"Blue", Flags::Blue},
                                                         {"Negative", Flags::Negative}};
};

namespace {

Table::NumberCulture culture(std::uint8_t pick) {
  Table::NumberCulture c;
  switch (pick % 4) {
    case 1:
      c.decimalSeparator = ",";
      c.groupSeparator = ".";
      break;
    case 2:
      c.decimalSeparator = ",";
      c.groupSeparator = "\xE2\x80\xAF";
      c.negativeSign = "\xE2\x88\x92";
      break;
    case 3:  // degenerate settings must not hang or crash
      c.decimalSeparator = "";
      c.groupSeparator = ".";
      c.positiveSign = "";
      c.negativeSign = "--";
      break;
    default:
      break;
  }
  return c;
}

template <class Op>
void expectOnlyTableErrors(CSVLineReader& r, const std::string& cell, Op op) {
  try {
    op();
  } catch (const engine::FormatError&) {
  } catch (const engine::OverflowError&) {
  } catch (const engine::ArgumentError&) {
  }
  // Any other exception escapes and fails the run.
  if (r.LastValue() != cell || r.ResrcPosition() != "1,A") std::abort();
}

template <class T>
void checkWidths(const std::string& cell, const Table::NumberCulture& c, std::optional<std::int64_t> wide,
                 std::optional<std::uint64_t> wideUnsigned) {
  const std::optional<T> v = Table::tryParseInteger<T>(cell, c);
  std::optional<T> expected;
  if (wide && *wide >= std::int64_t(std::numeric_limits<T>::min()) &&
      (*wide < 0 || std::uint64_t(*wide) <= std::uint64_t(std::numeric_limits<T>::max())))
    expected = T(*wide);
  else if (wideUnsigned && *wideUnsigned <= std::uint64_t(std::numeric_limits<T>::max()))
    expected = T(*wideUnsigned);
  if (v != expected) std::abort();
}

void checkCell(const std::string& cell, const Table::NumberCulture& c) {
  auto fresh = [&](auto body) {
    CSVLineData line(std::vector<std::string>{cell}, 0);
    CSVLineReader r(line, c);
    expectOnlyTableErrors(r, cell, [&] { body(r); });
  };
  fresh([](CSVLineReader& r) { (void)r.ParseBool(); });
  fresh([](CSVLineReader& r) {
    std::uint8_t v;
    r.ParseByte(v);
  });
  fresh([](CSVLineReader& r) {
    std::uint16_t v;
    r.ParseUShort(v);
  });
  fresh([](CSVLineReader& r) { (void)r.ParseInt(); });
  fresh([](CSVLineReader& r) {
    std::uint32_t v;
    r.ParseUInt(v);
  });
  fresh([](CSVLineReader& r) {
    std::int64_t v;
    r.ParseLong(v);
  });
  fresh([](CSVLineReader& r) { (void)r.ParseLong(std::int64_t{1}); });
  fresh([](CSVLineReader& r) {
    std::uint64_t v;
    r.ParseULong(v);
  });
  fresh([](CSVLineReader& r) {
    const float f = r.ParseFloat();
    if (!std::isfinite(f)) std::abort();
  });
  fresh([](CSVLineReader& r) { (void)r.ParseString(); });
  fresh([](CSVLineReader& r) { (void)r.ParseEnum<Flags>(); });
  fresh([&](CSVLineReader& r) {
    const std::vector<std::string> pieces = r.ParseStrList();
    std::size_t joined = pieces.empty() ? 0 : pieces.size() - 1;
    for (const auto& p : pieces) joined += p.size();
    if (joined != cell.size()) std::abort();
  });
  fresh([](CSVLineReader& r) {
    std::optional<std::vector<bool>> v;
    r.ParseBoolList(v);
  });
  fresh([](CSVLineReader& r) {
    std::optional<std::vector<std::uint8_t>> v;
    r.ParseByteList(v);
  });
  fresh([](CSVLineReader& r) { (void)r.ParseIntList(U','); });
  fresh([](CSVLineReader& r) {
    std::optional<std::vector<std::int64_t>> v;
    r.ParseLongList(v);
  });
  fresh([](CSVLineReader& r) {
    std::optional<std::vector<std::uint64_t>> v;
    r.ParseULongList(v);
  });
  fresh([](CSVLineReader& r) { (void)r.ParseFloatList(U'\u00B7'); });

  // The integer readers must agree across widths: a value fits a narrower type exactly when it
  // lies in its range.
  const std::optional<std::int64_t> wide = Table::tryParseInteger<std::int64_t>(cell, c);
  const std::optional<std::uint64_t> wideUnsigned = Table::tryParseInteger<std::uint64_t>(cell, c);
  if (wide && *wide >= 0 && wideUnsigned != std::uint64_t(*wide)) std::abort();
  checkWidths<std::int8_t>(cell, c, wide, wideUnsigned);
  checkWidths<std::uint8_t>(cell, c, wide, wideUnsigned);
  checkWidths<std::int32_t>(cell, c, wide, wideUnsigned);
  checkWidths<std::uint32_t>(cell, c, wide, wideUnsigned);
  // In the invariant culture, a value read back from its own text is the same value.
  if (wide && c == Table::NumberCulture{} &&
      Table::parseInteger<std::int64_t>(std::to_string(*wide)) != *wide)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const Table::NumberCulture c = culture(data[0]);
  CsvParser parser(std::string(reinterpret_cast<const char*>(data + 1), size - 1));
  // Every cell costs some twenty reads, many of which throw: a few cells per input keep
  // the run fast enough to explore.
  int rows = 0, cells = 0;
  while (std::vector<std::string>* row = parser.ParseLine()) {
    if (++rows > 8) break;
    CSVLineData line(*row, parser.recordLine());
    for (const std::string& cell : *row)
      if (++cells <= 8) checkCell(cell, c);
    // Walk the row once with the same reader: positions must follow the cursor.
    CSVLineReader reader(line, c);
    for (std::size_t i = 0; i < row->size() + 2; ++i) {
      (void)reader.ParseString();
      const std::int32_t col = std::int32_t(std::min(i + 1, row->size()));
      if (reader.ResrcPosition() !=
          std::to_string(parser.recordLine() + 1) + "," + CSVLineData::convertToExcelColumn(col - 1))
        std::abort();
    }
  }
  return 0;
}
