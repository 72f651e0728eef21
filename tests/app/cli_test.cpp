// The command line of the real executable: each row a command line, the exit code and a piece of
// stdout or stderr it must (or must not) print.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "SourceRegistrations.h"
#include "pelmora/Version.h"

namespace {

namespace fs = std::filesystem;

// Runs the built program as a child process and checks its exit code and printed text. Cli::run
// quotes the arguments into one shell command, sends both streams to files in the test's own
// folder and returns them as an Outcome. Most behaviour is covered by one table of command lines;
// separate tests compare runs with one and four threads and hold the help text against the
// registered command names. Runs within a test share a data folder, so progress saved by one is
// seen by the next.
struct Outcome {
  int status;
  std::string out, err;
};

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Makes one shell word out of any argument. Inside single quotes the shell changes nothing, so
// just the quote itself needs care: it closes the word, adds an escaped quote and opens again,
// turning it's into 'it'\''s'.
std::string quoted(const std::string& arg) {
  std::string q = "'";
  for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pelmora-cli-XXXXXX").string();
    // mkdtemp writes the chosen name over the six X in place, so it needs a writable string, and
    // dir is set from it afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir = pattern;
  }
  void TearDown() override { fs::remove_all(dir); }

  // Each call overwrites the files out and err, which is why their text is copied into the Outcome
  // right away. Input comes from /dev/null, so a command that reads stdin sees its end instead of
  // waiting for a terminal.
  Outcome run(const std::vector<std::string>& args) {
    std::string command = "PELMORA_DATA_DIR=" + quoted((dir / "data").string()) + " " + quoted(PELMORA_EXE);
    for (const auto& a : args) command += " " + quoted(a);
    command += " >" + quoted((dir / "out").string()) + " 2>" + quoted((dir / "err").string()) + " </dev/null";
    const int raw = std::system(command.c_str());
    // system returns a wait status, not the exit code: on Linux an exit with 2 arrives as 512, and
    // WEXITSTATUS gives back the 2. A shell that did not exit normally becomes -1, which no row
    // expects.
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, slurp(dir / "out"), slurp(dir / "err")};
  }
  fs::path dir;
};

TEST_F(Cli, CommandLinesGiveTheirExitCodeAndMessages) {
  enum Stream { Out, Err };
  struct Row {
    std::vector<std::string> args;
    int status;
    Stream stream;
    std::string has;
    // Left empty, nothing is checked. Otherwise it is searched for in stderr even when `stream` is
    // Out, as in the solve row that finds its summary on stdout and must show no bar on stderr.
    std::string lacks = "";  // on stderr
  };
  // Rows append this straight after the message and its newline, so the hint has to be the very
  // next line.
  const std::string hint = "Run 'pelmora help stage' for usage.";
  // Built inside the test body because some rows need `dir`, which SetUp fills in. The rows run in
  // order on one data folder: the closing autoplay row expects level 0, so a row that saves
  // progress must not come before it.
  const Row rows[] = {
      {{"--version"}, 0, Out, "pelmora " PELMORA_VERSION},
      {{"help"}, 0, Out, "3  the work failed"},
      {{"help", "solve"}, 0, Out, "--levels A-B|N"},
      {{"solve", "--help"}, 0, Out, "Usage: pelmora solve"},
      {{"help", "nope"}, 2, Err, "pelmora help: unknown command 'nope'"},
      {{"nope"}, 2, Err, "pelmora: unknown command 'nope'\nRun 'pelmora help' for"},
      // --opt=value and --opt value alike; tools print no analytics line.
      {{"stage", "--level=2"}, 0, Out, "{\"level\":2,", "Analytics"},
      {{"stage", "--level", "2"}, 0, Out, "{\"level\":2,", "Analytics"},
      {{"stage", "--level", "x"}, 2, Err, "pelmora stage: --level: wants a 32-bit integer, got 'x'\n" + hint},
      {{"stage"}, 2, Err, "pelmora stage: --level is required\n" + hint},
      {{"stage", "--level", "1", "--bogus"}, 2, Err, "--bogus"},
      // A count N is 0-(N-1); no progress bar when stderr is no terminal.
      {{"solve", "--levels", "2"}, 0, Out, "2 of 2 levels winnable (levels 0-1,", "[#"},
      {{"-q", "solve", "--levels=3-4"}, 0, Out, "2 of 2 levels winnable (levels 3-4,"},
      {{"solve", "--levels", "3-4", "--quiet"}, 0, Out, "2 of 2 levels winnable (levels 3-4,"},
      {{"solve", "--levels", "5-2"}, 2, Err, "pelmora solve: --levels: wants A-B"},
      {{"solve", "-q", "-v"}, 2, Err, "--quiet and --verbose cannot go together"},
      {{"solve", "--levels", "3-4", "-j", "0"},
       2,
       Err,
       "pelmora solve: -j,--jobs: wants a whole number from 1 to"},
      {{"solve", "--jobs", "x"}, 2, Err, "wants a whole number from 1 to 1024, got 'x'"},
      {{"help", "solve"}, 0, Out, "--jobs N"},
      {{"csv", "/nonexistent/t.csv"}, 3, Err, "pelmora csv: cannot read '/nonexistent/t.csv'"},
      // The output is checked before any level is drawn or solved.
      {{"atlas", "--levels", "1", "--no-path", "--out", "/proc/version/x.png"}, 2, Err, "is not a folder"},
      {{"atlas", "--levels", "0-99", "--out", "/proc/x.png"}, 2, Err, "'/proc/x.png' cannot be written"},
      {{"atlas", "--levels", "0-99", "--out", (dir / "missing" / "x.png").string()},
       2,
       Err,
       "does not exist"},
      {{"atlas", "--levels", "0-99", "--out", "/tmp"}, 2, Err, "it is a folder"},
      {{"atlas", "--levels", "0-99", "--out", std::string(300, 'n') + ".png"}, 2, Err, "cannot be written"},
      // Lane lengths are positive and finite.
      {{"stage", "--level", "1", "--segment-size", "-5"}, 2, Err, "--segment-size: wants a positive size"},
      {{"stage", "--level", "1", "--segment-size", "0"}, 2, Err, "got '0'"},
      {{"stage", "--level", "1", "--segment-size", "1e30"}, 2, Err, "got '1e30'"},
      {{"stage", "--level", "1", "--goal-size", "-1e30"}, 2, Err, "--goal-size: wants a positive size"},
      {{"stage", "--level", "1", "--goal-size", "nan"}, 2, Err, "got 'nan'"},
      {{"stage", "--level", "1", "--segment-size", "12.5", "--goal-size", "30"}, 0, Out, "{\"level\":1,"},
      // After "--" nothing is an option, "--x=" included: it stays one argument.
      {{"csv", "--", "--x="}, 3, Err, "cannot read '--x='"},
      {{"atlas", "--levels", "1"}, 2, Err, "pelmora atlas: --out is required"},
      {{"render", "--scene", "Scenes/Nowhere", "--out", (dir / "x.png").string()},
       3,
       Err,
       "cannot load scene"},
      // Play is the default command.
      {{"--levels", "3"}, 2, Err, "pelmora play: options --levels, --capture"},
      {{"--headless"}, 2, Err, "pelmora play: there is no display"},
      {{"--headless", "--autoplay", "--levels", "2-3"}, 2, Err, "the bot starts at the saved level"},
      {{"-q", "--headless", "--autoplay", "--no-render"}, 0, Out, "level 0: Success"},
  };
  for (const Row& row : rows) {
    std::string line;
    for (const auto& a : row.args) line += a + " ";
    // Adds the arguments to each failure message, as the checks below are the same lines for all
    // rows.
    SCOPED_TRACE(line);
    const Outcome r = run(row.args);
    EXPECT_EQ(r.status, row.status) << r.err;
    const std::string& text = row.stream == Out ? r.out : r.err;
    EXPECT_NE(text.find(row.has), std::string::npos) << "stdout: " << r.out << "\nstderr: " << r.err;
    if (!row.lacks.empty()) {
      EXPECT_EQ(r.err.find(row.lacks), std::string::npos) << r.err;
    }
  }
}

TEST_F(Cli, SolveOnSeveralThreadsPrintsWhatOneThreadPrints) {
  // More levels than the workers keep in flight, so results come back out of order.
  const Outcome one = run({"solve", "--levels", "0-23", "-j", "1"});
  const Outcome four = run({"solve", "--levels", "0-23", "--jobs", "4"});
  // Stops here if a run failed, since two equal error outputs would otherwise compare as a match.
  ASSERT_EQ(one.status, 0) << one.err;
  ASSERT_EQ(four.status, 0) << four.err;
  // The summary's seconds differ; everything up to them may not.
  auto untimed = [](const std::string& out) {
    // Cuts the time out of the summary: \", 3.1 s, \" becomes \", \". The pattern needs the commas
    // on both sides, so other numbers in the output stay and are compared.
    return std::regex_replace(out, std::regex(", [0-9.]+ s, "), ", ");
  };
  EXPECT_EQ(untimed(four.out), untimed(one.out));
  EXPECT_NE(one.out.find("level 0: winnable"), std::string::npos) << one.out;
  // The newline in front requires the last level to start a line of its own, not to turn up inside
  // other text.
  EXPECT_NE(one.out.find("\nlevel 23: "), std::string::npos) << one.out;
  EXPECT_NE(one.out.find("24 of 24 levels"), std::string::npos) << one.out;
}

// Checks one direction: a registered command absent from the help fails, while an extra name in
// the help does not.
TEST_F(Cli, HelpListsEveryCommandTheSourcesRegister) {
  const Outcome r = run({"help"});
  // The two spaces before and the one after tie the match to a whole name in the indented list, so
  // a longer name that merely contains this one does not count.
  for (const char* name : kSourceCommands)
    EXPECT_NE(r.out.find("  " + std::string(name) + " "), std::string::npos) << name;
}

}  // namespace
