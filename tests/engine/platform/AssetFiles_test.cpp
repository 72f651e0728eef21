#include "engine/platform/AssetFiles.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "tests/engine/platform/PlatformTestSupport.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

namespace fs = std::filesystem;

class AssetFilesTest : public ::testing::Test {
 protected:
  test::TempDir tmp;
  ScopedAssetRoot root{tmp.path()};
};

TEST_F(AssetFilesTest, ResolvesPathsInsideTheRoot) {
  const std::pair<const char*, fs::path> cases[] = {
      {"Table/StringTable", tmp.path() / "Table" / "StringTable"},
      {"./a//b/", tmp.path() / "a" / "b"},
      {"a/../b", tmp.path() / "b"},
      {"a\\b", tmp.path() / "a" / "b"},
      {"x/./y/../z.json", tmp.path() / "x" / "z.json"},
      {"..a/b..", tmp.path() / "..a" / "b.."},
  };
  for (const auto& [path, expected] : cases) EXPECT_EQ(AssetFiles::resolve(path), expected) << path;
}

TEST_F(AssetFilesTest, RefusesPathsThatLeaveTheRoot) {
  for (const char* path : {"../secret", "a/../../secret", "a/b/../../..", "..", "..\\secret", "a\\..\\..\\x",
                           "/etc/passwd", "\\etc\\passwd", "\\\\server\\share", "C:/Windows", "C:x",
                           "c:", "a/C:/b", "file.txt:stream", "", ".", "a/..", "./"}) {
    try {
      AssetFiles::resolve(path);
      ADD_FAILURE() << "accepted \"" << path << "\"";
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + path + "\""), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(AssetFiles::resolve(std::string_view("a\0b", 3)), ArgumentError);
  // Refused, not treated as missing.
  EXPECT_THROW(AssetFiles::readText("../x", {".json"}), ArgumentError);
}

// Confinement is of the path's text: links inside the root are followed (a packaged install may
// link its fonts folder to the system's), while ".." is judged on the text, never on the disk.
TEST_F(AssetFilesTest, LinksInsideTheRootAreFollowedAndDotDotIsJudgedOnTheText) {
  test::TempDir outside;
  test::writeFile(outside / "fonts/Nanum.ttf", "font");
  test::writeFile(outside / "Table/StringTable.csv", "outside");
  test::writeFile(tmp / "Table/StringTable.csv", "inside");
  fs::create_directory_symlink(outside / "fonts", tmp / "Fonts");
  EXPECT_EQ(AssetFiles::readText("Fonts/Nanum.ttf"), "font");
  // The kernel would take Fonts/.. to the link's target folder; the text says the root.
  EXPECT_EQ(AssetFiles::resolve("Fonts/../Table/StringTable.csv"), tmp / "Table/StringTable.csv");
  EXPECT_EQ(AssetFiles::readText("Fonts/../Table/StringTable.csv"), "inside");
  // Climbing above the root is refused whether or not anything is there.
  for (const char* path : {"Fonts/../../x", "Fonts/../../" /* the root's parent */, "nothing/../../x"})
    EXPECT_THROW(AssetFiles::resolve(path), ArgumentError) << path;
}

TEST_F(AssetFilesTest, ReadTextTriesExtensionsInOrder) {
  test::writeFile(tmp / "Table/StringTable.csv", "csv");
  EXPECT_EQ(AssetFiles::readText("Table/StringTable", {".json", ".csv"}), "csv");
  test::writeFile(tmp / "Table/StringTable.json", "json");
  EXPECT_EQ(AssetFiles::readText("Table/StringTable", {".json", ".csv"}), "json");
  EXPECT_EQ(AssetFiles::readText("Table/StringTable", std::vector<std::string>{".csv", ".json"}), "csv");
  EXPECT_EQ(AssetFiles::find("Table/StringTable", {".txt", ".csv"}), tmp / "Table/StringTable.csv");
  EXPECT_EQ(AssetFiles::readText("Table/StringTable.json"), "json");
}

TEST_F(AssetFilesTest, MissingAssetsAreEmptyResults) {
  fs::create_directories(tmp / "folder.json");
  test::writeFile(tmp / "empty.txt", "");
  EXPECT_EQ(AssetFiles::readText("nothing", {".json", ".csv"}), std::nullopt);
  EXPECT_EQ(AssetFiles::readText("folder", {".json"}), std::nullopt) << "a folder is no asset";
  EXPECT_EQ(AssetFiles::readText("Table/StringTable"), std::nullopt);
  EXPECT_EQ(AssetFiles::readBytes("nothing.png"), std::nullopt);
  EXPECT_EQ(AssetFiles::readFileBytes(tmp / "nothing.png"), std::nullopt);
  EXPECT_EQ(AssetFiles::readFileBytes(tmp / "folder.json"), std::nullopt);
  EXPECT_EQ(AssetFiles::readText("empty.txt"), "");
  EXPECT_EQ(AssetFiles::readFileBytes(tmp / "empty.txt"), std::vector<std::uint8_t>{});
}

TEST_F(AssetFilesTest, ReadBytesKeepsBinaryContent) {
  const std::string bytes("\x89PNG\r\n\x1a\n\0\0\xff", 11);
  test::writeFile(tmp / "img/pic.png", bytes);
  for (const auto& read :
       {AssetFiles::readBytes("img/pic.png"), AssetFiles::readFileBytes(tmp / "img/pic.png")}) {
    ASSERT_TRUE(read);
    EXPECT_EQ(std::string(read->begin(), read->end()), bytes);
  }
}

TEST_F(AssetFilesTest, AFileLargerThanAnyAssetIsRefusedBeforeItIsRead) {
  // Sparse: two gigabytes that take no disk, and would take twice that in memory if read.
  test::writeFile(tmp / "Textures/Huge.png", "");
  fs::resize_file(tmp / "Textures/Huge.png", 2ull << 30);
  for (bool asBytes : {false, true}) {
    try {
      if (asBytes) {
        (void)AssetFiles::readFileBytes(tmp / "Textures/Huge.png");
      } else {
        (void)AssetFiles::readText("Textures/Huge", {".png"});
      }
      ADD_FAILURE() << "read";
    } catch (const AssetError& e) {
      EXPECT_EQ(std::string(e.what()),
                "Asset file " + (tmp / "Textures/Huge.png").string() +
                    " is 2147483648 bytes, more than the 268435456 an asset file may have");
    }
  }
}

TEST(AssetFilesRoot, OverrideThenEnvironmentThenBuiltInRoot) {
  test::ScopedEnv env("PELMORA_ASSET_ROOT", std::nullopt);
  // This test binary is built with a default root.
  EXPECT_EQ(AssetFiles::root(), fs::path(PELMORA_ASSET_ROOT));
  {
    test::ScopedEnv set("PELMORA_ASSET_ROOT", "/from/env");
    EXPECT_EQ(AssetFiles::root(), fs::path("/from/env"));
    ScopedAssetRoot scoped("/from/test");
    EXPECT_EQ(AssetFiles::root(), fs::path("/from/test"));
    EXPECT_EQ(AssetFiles::resolve("a.json"), fs::path("/from/test/a.json"));
  }
  EXPECT_EQ(AssetFiles::root(), fs::path(PELMORA_ASSET_ROOT));
}

TEST(AssetFilesRoot, TheSourceTreeFallbackHoldsOnlyForAnExecutableInItsBuildTree) {
  test::ScopedEnv env("PELMORA_ASSET_ROOT", std::nullopt);
  // This test binary runs from its build tree, so it was given the source tree's assets; a
  // build folder it does not lie in changes nothing.
  EXPECT_FALSE(detail::registerBuiltAssetRoot("/elsewhere/assets", "/nonexistent/build"));
  EXPECT_FALSE(
      detail::registerBuiltAssetRoot("/elsewhere/assets", (fs::temp_directory_path() / "build").c_str()));
  EXPECT_EQ(AssetFiles::root(), fs::path(PELMORA_ASSET_ROOT));
}

}  // namespace
}  // namespace pelmora::engine
