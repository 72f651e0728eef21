// Shows CSV text as the game reads it: each record as a JSON array of strings on a line of its
// own (JSON Lines, UTF-8). Used by `pelmora csv` so designers can check a table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tables/CsvStreamParser.h"

namespace pelmora {

namespace Table {

/// One record as a compact JSON array. Bytes that are not valid UTF-8 (which the tokenizer
/// passes through) are shown as U+FFFD, one for each maximal ill-formed sequence, since JSON
/// text must be valid Unicode.
std::string recordToJson(const std::vector<std::string>& record);

/// Writes the records a CsvStreamParser reports as JSON Lines, exactly as recordToJson would
/// write each, without ever holding a record: memory stays the same for any input. Output is
/// buffered; call flush() after the last record.
class JsonLinesWriter final : public CsvStreamParser::Sink {
 public:
  /// Writes to `out`, which must outlive the writer.
  explicit JsonLinesWriter(std::ostream& out) : out_(out) {}

  void beginRecord(std::int64_t line) override;
  void fieldText(std::string_view piece) override;
  void endField(std::string_view last) override;
  /// Closes the record's array and ends its line; may hand buffered output to the stream.
  void endRecord() override;

  /// Hands the buffered output to the stream.
  void flush();
  /// The number of records written so far.
  std::size_t records() const { return records_; }

 private:
  void openField();
  void append(std::string_view piece);

  std::ostream& out_;
  std::string buffer_;
  std::string carry_;  // the start of a character cut off at the end of a piece
  bool firstField_ = true;
  bool fieldOpen_ = false;
  std::size_t records_ = 0;
};

}  // namespace Table

}  // namespace pelmora
