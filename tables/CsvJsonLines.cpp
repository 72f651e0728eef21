// CSV records as JSON Lines.
#include "tables/CsvJsonLines.h"

#include <nlohmann/json.hpp>

#include "tables/CsvParser.h"

namespace Table {

std::string recordToJson(const std::vector<std::string>& record) {
  const nlohmann::json array(record);
  return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::size_t writeJsonLines(std::string content, char32_t delimiter, char32_t qualifier, std::ostream& out) {
  CsvParser parser(std::move(content), delimiter, qualifier);
  std::size_t count = 0;
  while (const std::vector<std::string>* record = parser.ParseLine()) {
    out << recordToJson(*record) << '\n';
    ++count;
  }
  return count;
}

}  // namespace Table
