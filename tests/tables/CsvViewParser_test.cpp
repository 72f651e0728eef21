// The view parser against CsvParser: the same records and record lines on the project's tables,
// on texts built to put quotes, CRLFs and white space at the edges of its 64-byte blocks, and on
// random texts; and fields that need no decoding are views into the content.
#include "tables/CsvViewParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tables/CsvBlockClassify.h"
#include "tables/CsvParser.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;

struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<int> lines;
  bool operator==(const Read&) const = default;
};

Read byCsvParser(const std::string& text, char32_t d, char32_t q) {
  Read r;
  CsvParser parser(text, d, q);
  while (std::vector<std::string>* rec = parser.ParseLine()) {
    r.records.push_back(*rec);
    r.lines.push_back(parser.recordLine());
  }
  return r;
}

using Unit = Table::CsvViewParser::Unit;

Read byViews(const std::string& text, char32_t d, char32_t q, Unit unit) {
  Read r;
  Table::CsvViewParser parser(text, d, q, unit);
  while (const std::vector<std::string_view>* rec = parser.ParseLine()) {
    r.records.emplace_back(rec->begin(), rec->end());
    r.lines.push_back(parser.recordLine());
  }
  EXPECT_EQ(parser.ParseLine(), nullptr) << "a call after the end gives no record again";
  return r;
}

// Each classifier the processor has gives CsvParser's records.
void expectSame(const std::string& text, char32_t d = U',', char32_t q = U'"') {
  const Read expected = byCsvParser(text, d, q);
  for (const Unit unit : {Unit::Fastest, Unit::Sse2, Unit::Portable}) {
    EXPECT_EQ(byViews(text, d, q, unit), expected)
        << testing::PrintToString(text) << " delimiter " << unsigned(d) << " qualifier " << unsigned(q)
        << " unit " << int(unit);
  }
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(CsvViewParser, SameRecordsAsCsvParserOnTheProjectTables) {
  std::vector<fs::path> files = {fs::path(PELMORA_ASSET_ROOT) / "Table" / "StringTable.csv"};
  for (const auto& e : fs::recursive_directory_iterator(PELMORA_TEST_DATA))
    if (e.path().extension() == ".csv") files.push_back(e.path());
  ASSERT_GT(files.size(), 5u);
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.string());
    expectSame(readFile(f));
  }
}

// Each case is also tried shifted by every offset within a block, so that each of its bytes
// meets each block edge.
TEST(CsvViewParser, SameRecordsAsCsvParserAcrossBlockEdges) {
  const std::vector<std::string> cases = {
      "a,b,c\nd,e,f\n",
      "\"a,b\",c\n\"x\ny\",\"\"\"q\"\"\"\n",
      "\"ab\"cd\"e,f\nab\"c\"d,e\"\"f\n",                             // quotes that do not open a field
      " \"a\" ,b\n\"\" \"y\",z\n  x,\t\"w\"\n",                       // quotes after white space
      "a,\nb,\r\nc,\r\n\r\n\n   \n\"\"\n\"\" \n",                     // empty and blank records
      "a\rb\r,\rc\r\r\nd\r",                                          // lone CRs
      "\"open\nquote, never closed\n,,\n",                            // unterminated
      "x,\"",                                                         // unterminated and empty
      "\xC2\xA0\xE3\x80\x80x,\xE2\x80\xA8y,\xC2\xA0\"q\"\n\xE2\x80",  // non-ASCII white space
      "\xEF\xBB\xBFid,\"v\"\n1,2",                                    // byte-order mark
      "\"a\"\"\"\",b\n\"\"\"\",\"\"\"\"\"\"\n",
      std::string(70, 'x') + ",\"" + std::string(130, 'y') + "\"\"" + std::string(3, 'z') + "\"\n,",
  };
  for (const std::string& text : cases) {
    for (std::size_t shift = 0; shift < 64; ++shift) {
      const std::string shifted = std::string(shift, 'p') + "\n" + text;
      expectSame(shifted);
      expectSame(std::string(shift, 'p') + "," + text);  // inside a record
    }
  }
}

TEST(CsvViewParser, SameRecordsAsCsvParserWithOtherSeparators) {
  const std::string text = "a;b\t'c;d'\t\"e\"\" f\n 'x''y' ;z\r\n\t\n;\n; \tv\t; ;\n";
  const char32_t pairs[][2] = {{U';', U'\''}, {U'\t', U'"'}, {U' ', U'\''},          {U'\t', U' '},
                               {U'"', U'"'},  {U'\r', U'"'}, {U'\u00A7', U'\u00AB'}, {U'\n', U'\''},
                               {U';', U'\t'}, {0, U'\''},    {U'\'', U'\u3001'}};
  for (const auto& p : pairs) {
    expectSame(text, p[0], p[1]);
    expectSame(text + std::string(100, ';') + "'\n'", p[0], p[1]);
  }
}

TEST(CsvViewParser, AgreesWithCsvParserOnRandomTexts) {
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
                                           "\xE2\x80\xA8",
                                           "\xC3\xA9",
                                           ";",
                                           "'",
                                           std::string(23, 'q'),
                                           std::string(61, 'r')};
  std::mt19937 rng(777);
  for (int round = 0; round < 4000; ++round) {
    std::string text;
    const int n = int(rng() % 80);
    // Mostly well-formed quoting, so that long stretches take the block path between the faults.
    const bool tidy = round % 2 == 0;
    for (int i = 0; i < n; ++i) {
      if (tidy && rng() % 3 != 0) {
        text += rng() % 2 ? "\"w,\n\"\"x\"," : "12,abc\n";
        continue;
      }
      text += pieces[rng() % pieces.size()];
    }
    const char32_t d = round % 3 == 0 ? U';' : U',';
    const char32_t q = round % 5 == 0 ? U'\'' : U'"';
    expectSame(text, d, q);
    if (HasFailure()) return;
  }
}

// Values pieced together (doubled quotes) are kept in the parser; a record whose pieced values
// outgrow that room still gives every earlier value unchanged.
TEST(CsvViewParser, LongPiecedValuesStayIntactInTheirRecord) {
  std::string text;
  for (int record = 0; record < 3; ++record) {
    for (int field = 0; field < 6; ++field) {
      const std::size_t length = field % 2 == 0 ? 9000 : 3;
      text += field > 0 ? ",\"" : "\"";
      for (std::size_t i = 0; i < length; ++i)
        text += i % 7 == 0 ? "\"\"" : std::string(1, char('a' + i % 26));
      text += "\"";
    }
    text += record == 1 ? "\r\n" : "\n";
  }
  expectSame(text);
}

TEST(CsvViewParser, FieldsThatNeedNoDecodingAreViewsIntoTheContent) {
  const std::string text = "plain,\"quoted\",\"dou\"\"bled\",  spaced\r\n";
  Table::CsvViewParser parser(text);
  const std::vector<std::string_view>* r = parser.ParseLine();
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(*r, (std::vector<std::string_view>{"plain", "quoted", "dou\"bled", "spaced"}));
  const auto inContent = [&](std::string_view v) {
    return v.data() >= text.data() && v.data() + v.size() <= text.data() + text.size();
  };
  EXPECT_TRUE(inContent((*r)[0]));
  EXPECT_TRUE(inContent((*r)[1]));
  EXPECT_FALSE(inContent((*r)[2]));  // pieced together
  EXPECT_TRUE(inContent((*r)[3]));
  EXPECT_EQ(parser.ParseLine(), nullptr);
}

TEST(CsvBlockClassify, EveryClassifierMarksTheSameBytes) {
  std::mt19937 rng(5);
  // The separators, their neighbours, and bytes with the top bit set.
  const char alphabet[] = {',',  '"',  '\n',   '\r',   'a',    ';',    '\0',   '\xFF', ' ',    '!',   '\t',
                           '\b', '\v', '\x0E', '\xC2', '\xC3', '\xE0', '\xE1', '\xE3', '\xE4', '\x1F'};
  for (int round = 0; round < 400; ++round) {
    char block[64];
    for (char& c : block) c = alphabet[rng() % sizeof alphabet];
    const char d = round % 2 ? ',' : '\t', q = round % 3 ? '"' : '\'';
    Table::CsvBlockMasks want{0, 0, 0};
    for (int i = 0; i < 64; ++i) {
      want.qualifier |= std::uint64_t(block[i] == q) << i;
      want.delimiter |= std::uint64_t(block[i] == d) << i;
      want.lf |= std::uint64_t(block[i] == '\n') << i;
    }
    std::vector<Table::CsvBlockMasks> got = {Table::csvClassifyPortable(block, d, q),
                                             Table::csvBlockClassifier()(block, d, q)};
#if defined(PELMORA_CSV_X86)
    got.push_back(Table::csvClassifySse2(block, d, q));
#endif
    for (const Table::CsvBlockMasks& m : got) {
      ASSERT_EQ(m.qualifier, want.qualifier);
      ASSERT_EQ(m.delimiter, want.delimiter);
      ASSERT_EQ(m.lf, want.lf);
    }
  }
  // Qualifiers at bytes 2 and 6 (and 9): inside from 2 up to 6 (and from 9 on).
  EXPECT_EQ(Table::prefixXor(0b1000100ull), 0b0111100ull);
  EXPECT_EQ(Table::prefixXor(0b1001000100ull), ~std::uint64_t(0) << 9 | 0b0111100ull);
#if defined(PELMORA_CSV_X86)
  if (Table::csvHasAvx2()) {
    for (int round = 0; round < 100; ++round) {
      const std::uint64_t x = (std::uint64_t(rng()) << 32) ^ rng();
      ASSERT_EQ(Table::prefixXorClmul(x), Table::prefixXor(x));
    }
  }
#endif
}

}  // namespace
