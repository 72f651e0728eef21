// CSV tokenizer: the syntax as a table of cases, run through the fast path, the decoding path
// and with the separators swapped for non-ASCII ones; plus record identity and line numbers.
#include "tables/CsvParser.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace pelmora;

namespace {

using Records = std::vector<std::vector<std::string>>;

// Each record is copied because the parser reuses its list for the next one. Storing the pointers
// would leave every entry showing the same list.
Records readAll(CsvParser parser) {
  Records out;
  while (std::vector<std::string>* r = parser.ParseLine()) out.push_back(*r);
  EXPECT_EQ(parser.ParseLine(), nullptr) << "a call after the end gives no record again";
  return out;
}

// Cases that leave the separators at their defaults are also run with other separators; those that
// set their own are left out of that test.
struct Case {
  const char* name;
  std::string input;
  Records expected;
  char32_t delimiter = U',';
  char32_t qualifier = U'"';
};

// White space is dropped at the start of a field, also before a qualifier, and kept everywhere
// else. A qualifier opens quotes at the start of a field and is plain text later. After the
// closing one the field continues as unquoted text, so "ab"cd"e gives abcd"e.
const std::vector<Case>& cases() {
  // A line whose single field is empty gives no record, even if that field was quoted, while a
  // lone delimiter gives two empty fields. A CR belongs to the line end just when an LF follows
  // directly, so CR CR LF keeps the first CR. If one character is both delimiter and qualifier, it
  // opens quotes at a field's start, separates after unquoted text and is plain text inside
  // quotes: "a"b gives the single field a"b.
  static const std::vector<Case> list = {
      {"plain fields", "a,b,c", {{"a", "b", "c"}}},
      {"leading space dropped, trailing kept", "  a,  b  ,c ", {{"a", "b  ", "c "}}},
      {"quoted delimiter", "\"a,b\",c", {{"a,b", "c"}}},
      {"doubled qualifier", "\"a\"\"b\",\"\"\"\"", {{"a\"b", "\""}}},
      {"qualifier inside unquoted field", "ab\"c\"d,e\"\"f", {{"ab\"c\"d", "e\"\"f"}}},
      {"text after closing qualifier joins the field", "\"ab\"cd\"e,f", {{"abcd\"e", "f"}}},
      {"white space after closing qualifier kept", " \"a\" ,b", {{"a ", "b"}}},
      {"empty quoted then text", "\"\"x,\"\" \"y\"", {{"x", "y"}}},
      {"trailing delimiter gives empty field", "a,\nb,\r\nc,", {{"a", ""}, {"b", ""}, {"c", ""}}},
      {"lone delimiter gives two empty fields", ",", {{"", ""}}},
      {"white space then delimiter", "  ,a", {{"", "a"}}},
      {"quoted LF and CRLF stay in the field",
       "\"a\nb\",c\n\"x\r\ny\"\r\nz",
       {{"a\nb", "c"}, {"x\r\ny"}, {"z"}}},
      {"CRLF records", "a,b\r\nc,d\r\n", {{"a", "b"}, {"c", "d"}}},
      {"empty, blank and empty-quoted lines skipped", "\n\n   \n\"\"\n\t\r\n\"\" \n a\n\n", {{"a"}}},
      {"lone CRs are no line ends", "a\rb\rc", {{"a\rb\rc"}}},
      {"lone CR skipped at field start", "\r\ra,\rb", {{"a", "b"}}},
      {"CR CR LF keeps one CR", "a\r\r\nb", {{"a\r"}, {"b"}}},
      {"lone CR inside quotes", "\"a\rb\"", {{"a\rb"}}},
      {"unterminated quote at end", "a,\"bc\nd", {{"a", "bc\nd"}}},
      {"unterminated empty quote at end", "a,\"", {{"a", ""}}},
      {"only an open quote", "\"", {}},
      {"empty text", "", {}},
      {"only line ends", "\n\r\n\n", {}},
      {"long fields",
       std::string(40, 'x') + "," + std::string(17, 'y') + "\r" + std::string(20, 'z'),
       {{std::string(40, 'x'), std::string(17, 'y') + "\r" + std::string(20, 'z')}}},
      {"non-ASCII white space skipped at field start",
       "\xC2\xA0\xE3\x80\x80x,\xE2\x80\xA8y,\xC2\x85\xE2\x80\x8A\xE2\x80\xAF\xE2\x81\x9F\xE1\x9A\x80z,"
       "\xE2\x80\xA9",
       {{"x", "y", "z", ""}}},
      {"non-ASCII white space kept inside a field", "a\xC2\xA0 b\xE3\x80\x80", {{"a\xC2\xA0 b\xE3\x80\x80"}}},
      {"look-alikes are no white space",
       "\xE2\x80\x8Bx,\xEF\xBB\xBFy,\xE1\xA0\x8Ez",
       {{"\xE2\x80\x8Bx", "\xEF\xBB\xBFy", "\xE1\xA0\x8Ez"}}},
      {"invalid UTF-8 passes through",
       "\xC2,\xE2\x80,\xFF\xFE,\xC0\xA0x,\xED\xA0\x80",
       {{"\xC2", "\xE2\x80", "\xFF\xFE", "\xC0\xA0x", "\xED\xA0\x80"}}},
      {"cut white space is text", "\xE2\x80", {{"\xE2\x80"}}},
      {"byte-order mark at the start skipped", "\xEF\xBB\xBFid,x", {{"id", "x"}}},
      {"tab delimiter: consecutive tabs give empty fields", "a\t\tb\n\t", {{"a", "", "b"}, {"", ""}}, U'\t'},
      {"space delimiter", " a  b", {{"", "a", "", "b"}}, U' '},
      {"qualifier equal to delimiter", "a\"b\n\"a\"b", {{"a", "b"}, {"a\"b"}}, U'"', U'"'},
      {"CR as delimiter", "a\rb\r\nc", {{"a", "b"}, {"c"}}, U'\r'},
      {"multi-byte delimiter with a look-alike byte",
       "\xC3\xA7\xC2\xA7"
       "a\xC2\xA7\xC2\xA7",
       {{"\xC3\xA7", "a", "", ""}},
       U'\u00A7'},
      {"supplementary delimiter and qualifier",
       "a\xF0\x9F\x98\x80\xF0\x9F\x8E\xB5x\xF0\x9F\x98\x80y\xF0\x9F\x8E\xB5",
       {{"a", "x\xF0\x9F\x98\x80y"}},
       U'\U0001F600',
       U'\U0001F3B5'},
  };
  return list;
}

// The text is compared byte by byte, which is correct for UTF-8 as long as from is ASCII, since
// multi-byte sequences contain no ASCII bytes. The replacement may be longer and is not scanned
// again.
std::string replaceAll(std::string s, char from, const std::string& to) {
  std::string out;
  for (char c : s) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

class CsvParserCases : public ::testing::TestWithParam<Case> {};

TEST_P(CsvParserCases, FastAndDecodingPathsGiveTheExpectedRecords) {
  const Case& c = GetParam();
  EXPECT_EQ(readAll(CsvParser(c.input, c.delimiter, c.qualifier)), c.expected);
  EXPECT_EQ(readAll(CsvParser::referenceParser(c.input, c.delimiter, c.qualifier)), c.expected);
}

// The same syntax with other separators, ASCII (fast path) and not (decoding path).
TEST_P(CsvParserCases, SameRecordsWithOtherSeparators) {
  const Case& c = GetParam();
  if (c.delimiter != U',' || c.qualifier != U'"') return;  // the case is about its own separators
  // Each row gives its separators twice, as UTF-8 for rewriting the text and as code points for
  // the parser. The two forms must name the same characters.
  const struct {
    const char* delimiter;
    const char* qualifier;
    char32_t d, q;
  } swaps[] = {{";", "'", U';', U'\''},
               {"\xC2\xA7", "\xC2\xAB", U'\u00A7', U'\u00AB'},
               {"\xE3\x80\x81", "\xF0\x9F\x8E\xB5", U'\u3001', U'\U0001F3B5'}};
  for (const auto& s : swaps) {
    // If the text already holds a new separator, those bytes would turn from content into syntax
    // and the expected records would no longer apply.
    if (c.input.find(s.delimiter) != std::string::npos || c.input.find(s.qualifier) != std::string::npos)
      continue;
    const std::string input = replaceAll(replaceAll(c.input, ',', s.delimiter), '"', s.qualifier);
    Records expected = c.expected;
    // Separators inside fields are content that was rewritten along with the input, so the
    // expected fields need the same replacement: a quoted "a,b" must come back as "a;b" when the
    // delimiter is a semicolon.
    for (auto& r : expected)
      for (auto& f : r) f = replaceAll(replaceAll(f, ',', s.delimiter), '"', s.qualifier);
    EXPECT_EQ(readAll(CsvParser(input, s.d, s.q)), expected) << "delimiter " << s.delimiter;
  }
}

INSTANTIATE_TEST_SUITE_P(Syntax, CsvParserCases, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           std::string name;
                           // GoogleTest accepts letters, digits and underscores in these names and
                           // requires them to be unique, so two case names must not differ in
                           // punctuation alone. The cast is needed because std::isalnum is
                           // undefined for negative char values.
                           for (char ch : std::string(info.param.name))
                             name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                           return name;
                         });

// The returned pointer stays the same from call to call. After the second call, first shows "c",
// and the earlier fields are gone unless the caller copied or moved them.
TEST(CsvParser, HandsOutItsOwnRecordEachCallAndNothingAtTheEnd) {
  CsvParser parser("a,b\nc\n");
  std::vector<std::string>* first = parser.ParseLine();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(*first, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string>* second = parser.ParseLine();
  EXPECT_EQ(second, first);
  EXPECT_EQ(*first, (std::vector<std::string>{"c"}));
  EXPECT_EQ(parser.ParseLine(), nullptr);
  EXPECT_EQ(parser.ParseLine(), nullptr);
}

TEST(CsvParser, ACallerMayTakeTheRecordAway) {
  CsvParser parser("a,b\nc,d,e\nf");
  // Moving the contents out is allowed because the parser fills its list afresh on the next call
  // and does not rely on what was left there.
  std::vector<std::string> kept = std::move(*parser.ParseLine());
  EXPECT_EQ(kept, (std::vector<std::string>{"a", "b"}));
  std::vector<std::string>* second = parser.ParseLine();
  EXPECT_EQ(*second, (std::vector<std::string>{"c", "d", "e"}));
  second->push_back("junk");  // whatever the caller leaves in the list is replaced
  EXPECT_EQ(*parser.ParseLine(), (std::vector<std::string>{"f"}));
  EXPECT_EQ(parser.ParseLine(), nullptr);
}

TEST(CsvParser, RecordLineCountsEveryLfIncludingQuotedAndSkippedOnes) {
  CsvParser parser("\n\na\n\"x\ny\"\n \r\nb\rc\nd");
  std::vector<int> lines;
  while (parser.ParseLine()) lines.push_back(parser.recordLine());
  EXPECT_EQ(lines, (std::vector<int>{2, 3, 6, 7}));
}

// The second record is still unread when Dispose is called, so the null result comes from
// disposing and not from reaching the end.
TEST(CsvParser, DisposeEndsReading) {
  CsvParser parser("a\nb");
  ASSERT_NE(parser.ParseLine(), nullptr);
  parser.Dispose();
  EXPECT_EQ(parser.ParseLine(), nullptr);
}

// Random texts built from the characters that matter; the fast path must agree with the
// decoding path byte for byte (the fuzzer does the same at length).
TEST(CsvParser, FastPathAgreesWithDecodingPathOnRandomTexts) {
  // A lone \xC2 is a cut UTF-8 sequence, placed among complete white space and letters. The
  // semicolon and apostrophe are separators in some rounds and ordinary text in others.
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
                                           std::string(23, 'q')};
  // A fixed seed with plain remainders gives the same texts on every platform. The standard
  // defines this generator's sequence, but not the results of its distribution classes.
  std::mt19937 rng(12345);
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const int n = int(rng() % 40);
    for (int i = 0; i < n; ++i) text += pieces[rng() % pieces.size()];
    // The remainders by 3 and 5 produce all four pairs of separators within any 15 rounds; both
    // alternatives meet when the round is divisible by 15.
    const char32_t d = round % 3 == 0 ? U';' : U',';
    const char32_t q = round % 5 == 0 ? U'\'' : U'"';
    CsvParser fast(text, d, q);
    CsvParser reference = CsvParser::referenceParser(text, d, q);
    for (;;) {
      std::vector<std::string>* a = fast.ParseLine();
      std::vector<std::string>* b = reference.ParseLine();
      // Agreement on the end is checked before the records are dereferenced, and the line numbers
      // are compared even at the end, ahead of the break. ASSERT stops at the first difference,
      // since the two parsers would be out of step from there on.
      ASSERT_EQ(a == nullptr, b == nullptr) << testing::PrintToString(text);
      ASSERT_EQ(fast.recordLine(), reference.recordLine()) << testing::PrintToString(text);
      if (a == nullptr) break;
      ASSERT_EQ(*a, *b) << testing::PrintToString(text);
    }
  }
}

}  // namespace
