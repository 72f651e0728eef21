// Cursor over one CSV row, with spreadsheet-style positions.
#include "tables/CSVLineData.h"

#include "engine/base/Errors.h"

namespace pelmora {

CSVLineData::CSVLineData(const std::vector<std::string>& row, std::int32_t line)
    : line(line), shared_(&row) {}

// `shared_` stays null here, which is what makes cells() fall back to `owned_`.
CSVLineData::CSVLineData(std::vector<std::string>&& row, std::int32_t line)
    : line(line), owned_(std::move(row)) {}

std::string CSVLineData::lastPosition() const {
  return std::to_string(static_cast<std::int64_t>(line) + 1) + "," + convertToExcelColumn(col - 1);
}

std::string CSVLineData::Next() {
  // Past the end `col` stays put, so lastPosition() goes on naming the last real cell.
  if (!HasNext()) return {};
  return cells()[static_cast<std::size_t>(col++)];
}

std::string CSVLineData::getAt(std::int32_t v) const {
  if (v < 0 || static_cast<std::size_t>(v) >= cells().size())
    throw engine::ArgumentOutOfRangeError("cell index " + std::to_string(v) + " is outside the row of " +
                                          std::to_string(cells().size()) + " cells");
  return cells()[static_cast<std::size_t>(v)];
}

bool CSVLineData::HasNext() const { return col >= 0 && static_cast<std::size_t>(col) < cells().size(); }

std::string CSVLineData::convertToExcelColumn(std::int32_t col) {
  if (col == -1) return "@";
  if (col < -1) throw engine::ArgumentOutOfRangeError("column index " + std::to_string(col) + " is below -1");
  // Bijective base 26: A..Z, AA..ZZ, AAA..; the same as the one- and two-letter names up to ZZ.
  std::string name;
  // Letters come out last to first: index 27 starts at n = 28, giving 'B', then n = 1 gives 'A',
  // so "AB".
  for (std::int64_t n = std::int64_t(col) + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

}  // namespace pelmora
