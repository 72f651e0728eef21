// The streaming tokenizer against CsvParser: the same records and record lines for random texts
// cut into chunks anywhere (inside a CRLF, a doubled quote, a UTF-8 character, the byte-order
// mark), bounded pieces, and the line of a quote that is never closed.
#include "tables/CsvStreamParser.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "tables/CsvJsonLines.h"
#include "tables/CsvParser.h"

using namespace pelmora;

namespace {

using Records = std::vector<std::vector<std::string>>;

// `lines[i]` is the line of `records[i]`. Both grow together in `beginRecord`, so comparing the
// two lists separately still pairs each record with its line.
struct Collected {
  Records records;
  std::vector<std::int64_t> lines;
  // Taken over the pieces of `fieldText` and the last pieces of `endField` alike, so the size
  // bound is checked on every piece of a field.
  std::size_t longestPiece = 0;
};

class Collector final : public Table::CsvStreamParser::Sink {
 public:
  Collected got;
  void beginRecord(std::int64_t line) override {
    got.records.emplace_back();
    got.lines.push_back(line);
    field_.clear();
  }
  // Only the last piece of a field may be empty: an empty field arrives as a single `endField`
  // with no text, never as an empty `fieldText`.
  void fieldText(std::string_view piece) override {
    EXPECT_FALSE(piece.empty());
    got.longestPiece = std::max(got.longestPiece, piece.size());
    field_ += piece;
  }
  void endField(std::string_view last) override {
    got.longestPiece = std::max(got.longestPiece, last.size());
    field_ += last;
    // The exchange moves the text out and leaves `field_` empty. No `beginRecord` comes between
    // two fields of one record, so without it the second field would start with the first one's
    // text.
    got.records.back().push_back(std::exchange(field_, {}));
  }
  void endRecord() override {}

 private:
  std::string field_;
};

/// Feeds `text` in chunks of the given sizes (cycled), then ends it.
Collected stream(const std::string& text, const std::vector<std::size_t>& chunks, char32_t d = U',',
                 char32_t q = U'"', std::string* json = nullptr) {
  Collector collector;
  std::ostringstream out;
  Table::JsonLinesWriter writer(out);
  // The parser takes one sink. This one passes each call to the collector and then to the JSON
  // writer, so a single run yields both the values and the JSON text of the same pieces.
  struct Both final : Table::CsvStreamParser::Sink {
    Table::CsvStreamParser::Sink &a, &b;
    Both(Table::CsvStreamParser::Sink& x, Table::CsvStreamParser::Sink& y) : a(x), b(y) {}
    void beginRecord(std::int64_t l) override { a.beginRecord(l), b.beginRecord(l); }
    void fieldText(std::string_view p) override { a.fieldText(p), b.fieldText(p); }
    void endField(std::string_view l) override { a.endField(l), b.endField(l); }
    void endRecord() override { a.endRecord(), b.endRecord(); }
  } both(collector, writer);
  Table::CsvStreamParser parser(both, d, q);
  std::size_t at = 0;
  for (std::size_t k = 0; at < text.size(); ++k) {
    // Sizes {2, 1, 3} cut an 8-byte text into 2, 1, 3 and 2 bytes: the list starts again after its
    // end, and the minimum trims the last chunk to what is left.
    const std::size_t n = std::min(chunks[k % chunks.size()], text.size() - at);
    parser.consume(std::string_view(text).substr(at, n));
    at += n;
  }
  // The end is announced by a call of its own without bytes. A last record with no line break
  // after it, or with a quote still open, can only be finished here.
  parser.consume({}, true);
  // Flushed before `out` is read, so that `json` gets the whole output.
  writer.flush();
  if (json) *json = out.str();
  return collector.got;
}

struct Expected {
  Records records;
  std::vector<std::int64_t> lines;
  std::string json;
};

Expected parseWhole(const std::string& text, char32_t d, char32_t q) {
  Expected e;
  CsvParser parser(text, d, q);
  while (const std::vector<std::string>* r = parser.ParseLine()) {
    // The record is copied because the pointer belongs to the parser, and `recordLine()` is read
    // before the next `ParseLine()` so that it speaks of this same record.
    e.records.push_back(*r);
    e.lines.push_back(parser.recordLine());
    e.json += Table::recordToJson(*r) + "\n";
  }
  return e;
}

TEST(CsvStreamParser, GivesCsvParsersRecordsAndLinesHoweverTheTextIsCut) {
  const std::vector<std::string> pieces = {",",
                                           "\"",
                                           "\"\"",
                                           "\n",
                                           "\r",
                                           "\r\n",
                                           " ",
                                           "\t",
                                           "a",
                                           "bc",
                                           "\xC2\xA0",
                                           "\xC2",
                                           ";",
                                           "'",
                                           "\xC3\xA9",
                                           "\xE2\x80\xA8",
                                           "\xA7",
                                           "\xED\x95\x9C",
                                           "\\",
                                           "\x01",
                                           std::string(23, 'q'),
                                           "\xC2\xA7",
                                           "\xF0\x9F\x8E\xB5",
                                           "\xEF\xBB\xBF"};
  // A fixed seed gives the same texts on each run, so a failing round can be repeated.
  std::mt19937 rng(2024);
  for (int round = 0; round < 2000; ++round) {
    std::string text = round % 7 == 0 ? "\xEF\xBB\xBF" : "";
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
    // Later choices override earlier ones: round 33 first picks a semicolon, then the section sign
    // because 33 is divisible by 11. No possible delimiter equals a possible qualifier, and none
    // is a CR or LF, so the constructor accepts each pair.
    char32_t d = round % 3 == 0 ? U';' : U',';
    char32_t q = round % 5 == 0 ? U'\'' : U'"';
    if (round % 11 == 0) d = U'\u00A7';  // non-ASCII separators take the decoding path
    if (round % 13 == 0) d = U'\t';
    if (round % 17 == 0) q = U'\U0001F3B5';  // a doubled 4-byte qualifier may be cut anywhere
    const Expected want = parseWhole(text, d, q);
    // The whole text at once, every byte alone, a fixed uneven pattern, and two random sizes. The
    // `1 +` matters: a chunk of size zero would not move `at` forward in `stream`.
    const std::vector<std::vector<std::size_t>> chunkings = {
        {text.size() + 1}, {1}, {2, 1, 3}, {std::size_t(1 + rng() % 7), std::size_t(1 + rng() % 5)}};
    for (const auto& chunks : chunkings) {
      std::string json;
      const Collected got = stream(text, chunks, d, q, &json);
      ASSERT_EQ(got.records, want.records) << testing::PrintToString(text) << " chunk " << chunks[0];
      ASSERT_EQ(got.lines, want.lines) << testing::PrintToString(text) << " chunk " << chunks[0];
      ASSERT_EQ(json, want.json) << testing::PrintToString(text) << " chunk " << chunks[0];
    }
  }
}

TEST(CsvStreamParser, LongFieldsComeInBoundedPieces) {
  // The extra 5 bytes keep the length from being a multiple of the limit, so at least four pieces
  // are needed and they cannot all be full.
  const std::string big(3 * Table::CsvStreamParser::kMaxPiece + 5, 'x');
  for (const std::string& text : {big + ",a", "\"" + big + "\",a", "\"" + big}) {
    const Collected got = stream(text, {100000});
    ASSERT_EQ(got.records.size(), 1u);
    EXPECT_EQ(got.records[0][0], big);
    EXPECT_LE(got.longestPiece, Table::CsvStreamParser::kMaxPiece);
  }
}

TEST(CsvStreamParser, ReportsTheLineOfAQuoteThatIsNeverClosed) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> line;
  } cases[] = {
      {"id,text\n1,\"open\n2,x\n3,y", 1},
      {"a\n\n  \"", 2},
      {"a,\"closed at the very end\"", std::nullopt},
      {"a,\"doubled \"\" inside\"\nb", std::nullopt},
      {"a,b\"c\nd", std::nullopt},  // a qualifier inside a field opens nothing
      // The record began lines earlier: the line is the quote's own, not the record's.
      {"id,text\n1,\"two\nlines\",\"three\nmore\nlines", 2},
      {"1,\"a\r\nb\"\r\n2,\"x\r\ny\",\"open \"\" still\r\nz", 3},
  };
  for (const Case& c : cases) {
    for (char32_t d : {U',', U'\u00A7'}) {  // the ASCII run and the decoding path
      std::string text = c.text;
      if (d != U',')
        for (std::size_t at; (at = text.find(',')) != std::string::npos;) text.replace(at, 1, "\u00A7");
      for (std::size_t chunk : {std::size_t{1}, std::size_t{3}, text.size()}) {
        Collector sink;
        Table::CsvStreamParser parser(sink, d, U'"');
        // Each chunk is a temporary string that is gone after the call, so the parser must not
        // keep a view into an earlier chunk.
        for (std::size_t at = 0; at < text.size(); at += chunk) parser.consume(text.substr(at, chunk), false);
        parser.consume("", true);
        EXPECT_EQ(parser.unterminatedQuoteLine(), c.line)
            << testing::PrintToString(text) << " in chunks of " << chunk;
      }
    }
  }
}

TEST(CsvStreamParser, RefusesSeparatorsItCannotTellApart) {
  Collector sink;
  // The constructor itself refuses: a line-break character in either role, or one character in
  // both roles, would make a byte ambiguous.
  EXPECT_THROW(Table::CsvStreamParser(sink, U'\n', U'"'), engine::ArgumentError);
  EXPECT_THROW(Table::CsvStreamParser(sink, U',', U'\r'), engine::ArgumentError);
  EXPECT_THROW(Table::CsvStreamParser(sink, U';', U';'), engine::ArgumentError);
}

TEST(CsvJsonLines, EscapesControlsAndShowsEachIllFormedSequenceAsOneReplacement) {
  // The first two bytes of the first ill-formed field begin a three-byte character that X cuts
  // short. They become one replacement together, X survives, and the stray last byte gets its own.
  // The 0x7F byte passes through unescaped, unlike 0x01.
  EXPECT_EQ(Table::recordToJson({"a\"b\\c\n\t\x01\x7F", "\xE2\x82X\xFF", "\xED\x95\x9C", ""}),
            "[\"a\\\"b\\\\c\\n\\t\\u0001\x7F\",\"\xEF\xBF\xBDX\xEF\xBF\xBD\",\"\xED\x95\x9C\",\"\"]");
  EXPECT_EQ(Table::recordToJson({}), "[]");
}

}  // namespace
