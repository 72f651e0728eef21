// One row of a CSV text as a table line: a cursor that reads its cells from left to right and
// names where it stands like a spreadsheet does ("10,AB"), for messages about bad cells.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tables/ITableLineData.h"

namespace pelmora {

/// One row of a CSV text as a table line: reads its cells left to right and names its position like a
/// spreadsheet ("10,AB") for messages about bad cells.
class CSVLineData final : public ITableLineData {
 public:
  /// Shares `row` with the caller (no copy): it must outlive this line, and changes to it show.
  /// `line` is the row's line in its text, counted from 0.
  CSVLineData(const std::vector<std::string>& row, std::int32_t line);
  /// Takes ownership of a row that has no other owner.
  CSVLineData(std::vector<std::string>&& row, std::int32_t line);

  /// "{line + 1},{column name of the cell read last}"; before any read the column is "@".
  std::string lastPosition() const override;
  std::int32_t column() const override { return col; }
  std::string Next() override;
  /// Throws engine::ArgumentOutOfRangeError for an index outside the row.
  std::string getAt(std::int32_t v) const override;
  bool HasNext() const override;

  /// The row's line in its text, counted from 0, as given to the constructor.
  std::int32_t lineNumber() const { return line; }

  /// Spreadsheet column name of cell index `col` counted from 0: A to Z, then AA to ZZ, AAA and
  /// so on. -1 (no cell read yet) gives "@". Throws engine::ArgumentOutOfRangeError below -1.
  static std::string convertToExcelColumn(std::int32_t col);

 private:
  const std::vector<std::string>& cells() const { return shared_ ? *shared_ : owned_; }

  std::int32_t col = 0;
  std::int32_t line;
  const std::vector<std::string>* shared_ = nullptr;  // the row when shared with the caller
  std::vector<std::string> owned_;                    // the row when owned
};

}  // namespace pelmora
