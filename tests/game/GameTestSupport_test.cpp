// The gameplay tests' settings folder: under $TMPDIR, its own for each test, and gone after it,
// so parallel runs never meet and nothing piles up.
#include "tests/game/GameTestSupport.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

TEST(TempDataRoot, LivesUnderTmpdirAndLeavesNothingBehind) {
  std::string pattern = (fs::temp_directory_path() / "pelmora-tmpdir-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path tmpdir = pattern;
  const char* old = std::getenv("TMPDIR");
  const std::optional<std::string> previous = old ? std::optional<std::string>(old) : std::nullopt;
  ::setenv("TMPDIR", tmpdir.c_str(), 1);
  fs::path first, second;
  {
    gametest::TempDataRoot a, b;
    first = a.path();
    second = b.path();
    EXPECT_TRUE(fs::is_directory(first));
    EXPECT_EQ(first.string().rfind(tmpdir.string() + "/", 0), 0u) << first;
  }
  EXPECT_NE(first, second) << "two roots alive at once never share a folder";
  EXPECT_TRUE(fs::is_empty(tmpdir)) << "left behind: " << fs::directory_iterator(tmpdir)->path();
  if (previous)
    ::setenv("TMPDIR", previous->c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  fs::remove_all(tmpdir);
}

}  // namespace
