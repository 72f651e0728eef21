// Shows CSV text as the game reads it: each record as a JSON array of strings on a line of its
// own (JSON Lines, UTF-8). Used by `pelmora csv` so designers can check a table.
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

namespace Table {

/// One record as a compact JSON array. Bytes that are not valid UTF-8 (which the tokenizer
/// passes through) are shown as U+FFFD, since JSON text must be valid Unicode.
std::string recordToJson(const std::vector<std::string>& record);

/// Writes every record of `content` to `out`, one JSON array per line; returns the count.
std::size_t writeJsonLines(std::string content, char32_t delimiter, char32_t qualifier, std::ostream& out);

}  // namespace Table
