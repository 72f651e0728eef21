// Splits comma-separated text held in memory into records, one record per ParseLine call.
// Forgiving by design: unbalanced quotes, stray quote characters and ragged rows all yield some
// fields, never an error. Reading a whole table is a loop over ParseLine until it gives nullptr.
// For a file of any size, CsvStreamParser gives the same records from text read in chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tables/CsvTokenizer.h"
#include "tables/CsvViewParser.h"

namespace pelmora {

/// Tokenizer for CSV text in UTF-8. The delimiter and the qualifier are single code points.
///
/// Syntax, in short: a record ends at an LF or CRLF outside quotes (a lone CR is no line end);
/// empty and blank records are skipped; at the start of a field white space is skipped and a
/// qualifier opens quoting; inside quotes a doubled qualifier stands for one and line ends are
/// kept; text after a closing qualifier joins the same field; trailing white space stays.
/// Bytes that are not valid UTF-8 pass through as ordinary characters. A UTF-8 byte-order mark
/// at the very start of the content is skipped.
///
///   CsvParser parser(text);
///   while (std::vector<std::string>* row = parser.ParseLine()) use(*row, parser.recordLine());
class CsvParser {
 public:
  /// A parser over `content`, which it keeps; fields are split at `delimiter` and quoted with
  /// `qualifier`. Nothing is read before the first ParseLine.
  CsvParser(std::string content, char32_t delimiter = U',', char32_t qualifier = U'"');

  CsvParser(const CsvParser&) = delete;
  CsvParser& operator=(const CsvParser&) = delete;
  /// Moves the content and the reading position; the source is only fit to be assigned or destroyed.
  CsvParser(CsvParser&&) noexcept = default;
  /// Moves the content and the reading position; the source is only fit to be assigned or destroyed.
  CsvParser& operator=(CsvParser&&) noexcept = default;

  /// The fields of the next record, or nullptr when the content holds no further record.
  /// Always the parser's own list: the next call empties and refills that same list, so a
  /// caller that keeps a record copies (or moves) it first.
  std::vector<std::string>* ParseLine();

  /// Line of the content (counted from 0; each LF ends a line) on which the record last
  /// returned by ParseLine begins, after any skipped empty lines. 0 before the first record.
  int recordLine();

  /// Releases the content and the record. ParseLine gives nullptr afterwards.
  void Dispose();

  /// The code point that separates fields.
  char32_t delimiter() const;
  /// The code point that quotes fields.
  char32_t qualifier() const;

  /// A parser that reads every character through a full UTF-8 decode, step by step as the
  /// rules are written. The normal parser reads through CsvViewParser's block scan when both
  /// separators are ASCII; this one exists to check that path against (tests and fuzzing).
  static CsvParser referenceParser(std::string content, char32_t delimiter = U',', char32_t qualifier = U'"');

 private:
  struct RecordSink;

  CsvParser(std::string content, char32_t delimiter, char32_t qualifier, bool decodeAll);
  std::vector<std::string>* copyViews();
  std::string& field(std::size_t index);
  void growRecord();
  void trimRecord(std::size_t fields);

  // On the heap so that its bytes stay put when the parser moves: views_ points into them.
  std::unique_ptr<std::string> content_;
  // With ASCII separators, records are found by the block scan and copied out of its views;
  // otherwise (and for the reference parser) the tokenizer reads them here.
  std::unique_ptr<Table::CsvViewParser> views_;
  std::vector<std::string> record_;
  std::vector<std::string> spare_;  // strings kept from longer records, to reuse their storage
  std::size_t pos_ = 0;
  Table::CsvTokenizer tokenizer_;
  bool finished_ = false;  // the tokenizer has seen the end of the content
  bool disposed_ = false;
  int recordLine_ = 0;
};

}  // namespace pelmora
