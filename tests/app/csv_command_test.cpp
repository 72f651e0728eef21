// The `pelmora csv` tool: JSON Lines output, options, and errors that name what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/Command.h"
#include "tables/CsvJsonLines.h"

namespace {

struct Outcome {
  int status;
  std::string out, err;
};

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
  EXPECT_EQ(run({"--delimiter", "\\t", "--qualifier", "'", file}).out, "[\"a\",\"b\\tc\"]\n");
  EXPECT_EQ(run({"--delimiter=\t", "--qualifier='", file}).out, "[\"a\",\"b\\tc\"]\n");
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
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), message);
    EXPECT_EQ(r.out, "");
  }
  EXPECT_EQ(run({missing}).status, 3);
  EXPECT_EQ(run({}).status, 2);
}

TEST_F(CsvCommand, HelpPrintsUsageAndAfterDoubleDashItIsAFileName) {
  const Outcome r = run({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("--delimiter"), std::string::npos);
  write("--help", "x\n");
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir);
  EXPECT_EQ(run({"--", "--help"}).out, "[\"x\"]\n");
  std::filesystem::current_path(was);
}

TEST(CsvJsonLines, InvalidUtf8IsShownAsReplacementCharacters) {
  EXPECT_EQ(Table::recordToJson({"a\xFF", ""}), "[\"a\xEF\xBF\xBD\",\"\"]");
}

}  // namespace
