// `pelmora play --autoplay`: the exit status says whether the progress reached the disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <random>

#include "app/Autoplay.h"
#include "app/Command.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/platform/DataFolderLock.h"
#include "engine/platform/SettingsStore.h"
#include "game/GameData.h"

using namespace pelmora;

namespace fs = std::filesystem;

namespace {

// Runs the play command inside the test process against a data folder the test picks, then checks
// the exit status, the error text and what was stored. The helper redirects the data root before
// it reloads the settings singleton, so a run starts from its own folder and not from what the
// last run left in memory. The last test leaves the command line out: it changes the game data in
// a world of its own and asks for the save status directly.
struct Result {
  int status;
  std::string err;
};

Result play(const fs::path& dataDir) {
  // The redirection ends when this helper returns, so a test has to build paths from scratch and
  // not rely on the data root afterwards.
  engine::ScopedDataRoot root(dataDir);
  engine::SettingsStore::instance().reload();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  const int status =
      app::runCommandLine({"play", "--headless", "--autoplay", "--no-render", "--levels", "1"});
  // The text is dropped, but the capture still has to end: gtest allows one stdout capture at a
  // time, and the next call starts another.
  testing::internal::GetCapturedStdout();
  return {status, testing::internal::GetCapturedStderr()};
}

class PlayCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = fs::temp_directory_path() / ("pelmora-play-" + std::to_string(std::random_device{}()));
    fs::create_directories(scratch);
  }
  void TearDown() override {
    // With an error code, remove_all reports a failed cleanup there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(scratch, ec);
  }
  fs::path scratch;
};

TEST_F(PlayCommand, ExitsWithThreeWhenProgressCannotBeSaved) {
  // The control run: with a folder that can be made the status is 0, so the 3s below come from the
  // state of the folder.
  EXPECT_EQ(play(scratch / "fine").status, 0);

  // The data folder cannot be made: a file stands where it should be.
  { std::ofstream blocker(scratch / "file"); }
  Result r = play(scratch / "file" / "data");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("progress could not be saved to " + (scratch / "file" / "data").string()),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("Not a directory"), std::string::npos) << r.err;

  // Another game holds the data folder.
  std::optional<engine::DataFolderLock> other;
  std::string problem;
  // The lock stays in the optional until the test ends, so it is still held while the command
  // runs.
  ASSERT_EQ(engine::DataFolderLock::tryAcquire(scratch / "shared", other, problem),
            engine::DataFolderLock::Outcome::Acquired);
  r = play(scratch / "shared");
  EXPECT_EQ(r.status, 3) << r.err;
  EXPECT_NE(r.err.find("another game is using the data folder"), std::string::npos) << r.err;
  // Being refused also means leaving the folder alone: no settings file may appear beside the
  // other game's lock.
  EXPECT_FALSE(fs::exists(scratch / "shared" / engine::SettingsStore::kFileName));
}

TEST_F(PlayCommand, AQuitMidRunKeepsTheRunsCoinsButNeverALoweredLevel) {
  engine::ScopedDataRoot root(scratch / "quit");
  engine::SettingsStore::instance().reload();
  engine::SettingsStore::instance().setString(GameData::key(),
                                              R"({"level":4,"cash":10,"sfx":true,"vibration":true})");
  ASSERT_TRUE(engine::SettingsStore::instance().save());
  {
    GameData::OnEditorInit();  // an earlier world's teardown marked the game as quitting
    engine::World world;
    GameData& data = *GameData::instance();
    data.Load();
    // The stored level is 4 and must still be 4 after the save, while the cash goes from 10 to 10
    // + 3 = 13.
    data.DecLevel();  // Page Down, then a quit
    data.AddCash(3);  // coins of the unfinished run
    EXPECT_EQ(app::progressSavedStatus("play"), 0);
  }
  // The world has been destroyed by now, so the comparison also covers anything its teardown did
  // to the stored value.
  engine::SettingsStore::instance().reload();
  EXPECT_EQ(engine::SettingsStore::instance().getString(GameData::key()),
            R"({"level":4,"cash":13,"sfx":true,"vibration":true})");
}

}  // namespace
