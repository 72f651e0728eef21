// The `pelmora csv` tool: JSON Lines output, options, and errors that name what is wrong.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Command.h"
#include "tables/CsvJsonLines.h"
#include "tables/CsvParser.h"

using namespace pelmora;

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

// The tool runs inside the test process, with "csv" put in front as the subcommand. Both captures
// end before this returns, since gtest allows one capture of a stream at a time and a test may
// call this repeatedly.
Outcome run(const std::vector<std::string>& args) {
  app::Args line{"csv"};
  line.insert(line.end(), args.begin(), args.end());
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status = app::runCommandLine(line);
  std::string out = testing::internal::GetCapturedStdout();
  return {status, out, testing::internal::GetCapturedStderr()};
}

class CsvCommand : public ::testing::Test {
 protected:
  // Binary mode keeps CRLFs and odd bytes as given. The stream is a temporary that closes at the
  // end of its statement, so the content is written out before the tool gets the path.
  std::string write(const std::string& name, const std::string& content) {
    const std::filesystem::path path = dir / name;
    std::ofstream(path, std::ios::binary) << content;
    return path.string();
  }
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("pelmora_csv_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::create_directories(dir);
  }
  void TearDown() override { std::filesystem::remove_all(dir); }
  std::filesystem::path dir;
};

TEST_F(CsvCommand, PrintsEachRecordAsAJsonArrayLine) {
  const std::string file =
      write("t.csv", "id,text\n\n1,\"say \"\"hi\"\",\nnow\"\n2,\xED\x95\x9C\xEA\xB8\x80\n");
  const Outcome r = run({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "[\"id\",\"text\"]\n[\"1\",\"say \\\"hi\\\",\\nnow\"]\n[\"2\",\"\xED\x95\x9C\xEA\xB8\x80\"]\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(CsvCommand, SeparatorOptions) {
  const std::string file = write("t.tsv", "a\t'b\tc'\n");
  // A backslash followed by t is taken as a tab; the next call passes a real tab and must give the
  // same record.
  EXPECT_EQ(run({"--delimiter", "\\t", "--qualifier", "'", file}).out, "[\"a\",\"b\\tc\"]\n");
  EXPECT_EQ(run({"--delimiter=\t", "--qualifier='", file}).out, "[\"a\",\"b\\tc\"]\n");
  // The literal is split because a hex escape takes in every hex digit that follows, and b is one.
  // The delimiter C2 A7 is two bytes but one character.
  const std::string utf = write("u.csv",
                                "a\xC2\xA7"
                                "b\n");
  EXPECT_EQ(run({"--delimiter", "\xC2\xA7", utf}).out, "[\"a\",\"b\"]\n");
}

TEST_F(CsvCommand, ErrorsNameTheProblem) {
  const std::string file = write("t.csv", "a\n");
  const std::string missing = (dir / "missing.csv").string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{missing}, "pelmora csv: cannot read '" + missing + "': No such file or directory"},
      {{dir.string()}, "pelmora csv: cannot read '" + dir.string() + "': Is a directory"},
      {{}, "pelmora csv: FILE is required"},
      {{file, file}, "pelmora csv: The following argument was not expected: " + file},
      {{"--delimiter"}, "pelmora csv: --delimiter: 1 required C missing"},
      {{"--delimiter", "ab", file}, "pelmora csv: --delimiter: must be one character, got 'ab'"},
      {{"--qualifier=", file}, "pelmora csv: --qualifier: must be one character, got ''"},
      {{"--delimiter", "\n", file}, "pelmora csv: --delimiter: cannot be a line end"},
      {{"--delimiter", "\"", file}, "pelmora csv: --delimiter and --qualifier must differ"},
      {{"--strict", file}, "pelmora csv: The following argument was not expected: --strict"},
  };
  for (const auto& [args, message] : cases) {
    const Outcome r = run(args);
    EXPECT_NE(r.status, 0) << message;
    // Just the first line of the error text is compared; what follows it is left open.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), message);
    EXPECT_EQ(r.out, "");
  }
  // The loop asks for a nonzero status; here an unreadable file (3) is told apart from a wrong
  // command line (2).
  EXPECT_EQ(run({missing}).status, 3);
  EXPECT_EQ(run({}).status, 2);
}

TEST_F(CsvCommand, HelpPrintsUsageAndAfterDoubleDashItIsAFileName) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--delimiter"), std::string::npos);
  write("--help", "x\n");
  // The working directory belongs to the whole process, so it is put back before TearDown removes
  // the directory.
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_EQ(run({"--", "--help"}).out, "[\"x\"]\n");
  std::filesystem::current_path(was);
}

TEST_F(CsvCommand, AQuoteNeverClosedIsAWarningWithItsLine) {
  const std::string file = write("t.csv", "id,text\n1,\"open\n2,x\n");
  const Outcome r = run({file});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "[\"id\",\"text\"]\n[\"1\",\"open\\n2,x\\n\"]\n");
  EXPECT_EQ(r.err,
            "pelmora csv: warning: " + file +
                ":2: a quoted field opened on this line is never closed; it takes in the rest of the file\n");
}

// The file is read in chunks: records, quotes, CRLFs and UTF-8 characters that straddle chunk
// boundaries come out as the whole-text tokenizer reads them.
TEST_F(CsvCommand, StreamsLargeFilesExactlyAsTheTokenizerReadsThem) {
  std::string text;
  // The run of x goes from 0 to 96 characters and starts over, so record lengths vary and chunk
  // boundaries fall at different places in a record. Records 0, 3, 6 and so on end in LF, the
  // others in CRLF.
  for (int i = 0; text.size() < 300000; ++i)
    text += std::to_string(i) + ",\xED\x95\x9C\xEA\xB8\x80 " + std::string(std::size_t(i % 97), 'x') +
            ",\"q\"\"uo\r\nted\",\xC2\xA0 x" + (i % 3 ? "\r\n" : "\n");
  std::string expected;
  CsvParser parser(text);
  while (const std::vector<std::string>* row = parser.ParseLine())
    expected += Table::recordToJson(*row) + "\n";
  const Outcome r = run({write("big.csv", text)});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(r.out == expected) << "output differs from the tokenizer's records";
}

#if !defined(__SANITIZE_ADDRESS__)
/// Virtual memory of this process now, in bytes.
std::size_t addressSpaceInUse() {
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  statm >> pages;
  return pages * std::size_t(sysconf(_SC_PAGESIZE));
}

// One record of twenty million empty fields took 2.4 GB (and 500 MB of commas ended in
// bad_alloc): with 64 MB to spare the tool must still get through it.
TEST_F(CsvCommand, MemoryDoesNotGrowWithTheRecordOrTheFile) {
  const std::string file = write("commas.csv", std::string(20'000'000, ','));
  const std::size_t limit = addressSpaceInUse() + (std::size_t(64) << 20);
  // This runs in the child process of the death test, so neither the memory cap nor the redirected
  // stdout reaches the other tests. Exit code 99 marks a failed redirection, which the expected
  // code 0 cannot be mistaken for.
  const auto runCapped = [&] {
    const rlimit cap{limit, limit};
    setrlimit(RLIMIT_AS, &cap);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) std::_Exit(99);
    std::_Exit(app::runCommandLine({"csv", file}));
  };
  EXPECT_EXIT(runCapped(), ::testing::ExitedWithCode(0), "");
}
#endif

TEST(CsvJsonLines, InvalidUtf8IsShownAsReplacementCharacters) {
  // The byte FF cannot occur in UTF-8; it becomes U+FFFD (EF BF BD), so the line stays valid
  // UTF-8.
  EXPECT_EQ(Table::recordToJson({"a\xFF", ""}), "[\"a\xEF\xBF\xBD\",\"\"]");
}

}  // namespace
