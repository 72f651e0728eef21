// One line of a data table with a cursor over its cells, as the typed line reader walks it.
// CSVLineData is the implementation over a row from the CSV tokenizer.
#pragma once

#include <cstdint>
#include <string>

namespace pelmora {

/// One line of a data table with a cursor over its cells, as CSVLineReader walks it.
class ITableLineData {
 public:
  virtual ~ITableLineData() = default;

  /// Where the cell read last stands, as a spreadsheet position ("line,column").
  virtual std::string lastPosition() const = 0;
  /// Index of the next cell to read.
  virtual std::int32_t column() const = 0;
  /// The next cell; past the end of the line, the empty text.
  virtual std::string Next() = 0;
  /// The cell at index `v`, without moving the cursor.
  virtual std::string getAt(std::int32_t v) const = 0;
  /// Whether a cell is left.
  virtual bool HasNext() const = 0;
};

}  // namespace pelmora
