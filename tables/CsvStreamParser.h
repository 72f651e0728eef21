// CSV read as it arrives, for tools that must take any file: the same records as CsvParser,
// handed out field by field and a piece at a time, so memory stays a small constant whatever the
// file holds (a record of fifty million empty fields, a quote left open at the top of a file, an
// endless device).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tables/CsvTokenizer.h"

namespace pelmora {

namespace Table {

/// Pushes CSV text through CsvParser's rules (the same fields, the same record lines) and reports
/// what it finds to a Sink. Feed the text in chunks of any size, split anywhere, then once more
/// with `last` set:
///
///   CsvStreamParser parser(sink);
///   while (std::size_t n = read(chunk)) parser.consume({chunk, n}, false);
///   parser.consume({}, true);
class CsvStreamParser {
 public:
  /// What a CsvStreamParser reports to, in order: beginRecord, then fieldText pieces and one endField
  /// per field, then endRecord.
  class Sink {
   public:
    virtual ~Sink() = default;
    /// A record begins; `line` as CsvParser::recordLine gives it (counted from 0).
    virtual void beginRecord(std::int64_t line) = 0;
    /// More text of the current field (never empty). Pieces split the field anywhere, even
    /// inside a UTF-8 character; none is longer than kMaxPiece bytes.
    virtual void fieldText(std::string_view piece) = 0;
    /// The current field is complete; `last` is its last piece (empty when there is none). Most
    /// fields come whole in this one call.
    virtual void endField(std::string_view last) = 0;
    /// The current record is complete (its last field has had its endField).
    virtual void endRecord() = 0;
  };

  /// The longest piece of field text handed to Sink::fieldText, in bytes.
  static constexpr std::size_t kMaxPiece = 64 * 1024;

  /// Throws engine::ArgumentError when a separator is a line end or both are the same.
  explicit CsvStreamParser(Sink& sink, char32_t delimiter = U',', char32_t qualifier = U'"');

  /// Reads `text`, the next bytes of the content. Bytes whose meaning depends on the next chunk
  /// (a character cut off, or one that needs the character after it) are kept (at most 7) until
  /// then. With `last`, the content ends here:
  /// whatever is open is closed as CsvParser closes it at the end of its content.
  void consume(std::string_view text, bool last = false);

  /// After the last chunk: the line (counted from 0) of the qualifier that opened a quoted field
  /// the content never closed, which therefore took in everything after it.
  std::optional<std::int64_t> unterminatedQuoteLine() const { return tokenizer_.unterminatedQuoteLine(); }

 private:
  struct Forward;

  std::size_t run(const char* begin, const char* end, bool last);

  Sink& sink_;
  CsvTokenizer tokenizer_;
  bool started_ = false;  // the byte-order mark check is done
  bool finished_ = false;
  std::string carry_;      // bytes kept for the next chunk
  std::string_view held_;  // field text not yet handed on, within the bytes being read
};

}  // namespace Table

}  // namespace pelmora
