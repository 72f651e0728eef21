// End to end: the bot plays the real game scene through its real input, contacts and buttons,
// logic only and at a fixed frame time, and what it leaves in the settings store is checked.
#include "app/Autoplay.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;

class AutoplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        fs::temp_directory_path() /
        ("pelmora-autoplay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    root_.emplace(dir_);
    engine::SettingsStore::instance().reload();
  }
  void TearDown() override {
    root_.reset();
    fs::remove_all(dir_);
  }

  static app::AutoplayResult play(int levels, bool failFirst = false) {
    app::AutoplayOptions o;
    o.levels = levels;
    o.render = false;
    o.bot.failFirst = failFirst;
    o.bot.panelDelayFrames = 2;
    return app::runAutoplay(o);
  }

  static int storedLevel() {
    auto& store = engine::SettingsStore::instance();
    store.reload();
    return nlohmann::json::parse(store.getString("pelmora_key_01")).at("level").get<int>();
  }

  fs::path dir_;
  std::optional<engine::ScopedDataRoot> root_;
};

std::vector<std::string> lines(const app::AutoplayResult& r) {
  std::vector<std::string> out;
  for (const auto& l : r.reports) out.push_back(l.line().substr(0, l.line().find(',')));
  return out;
}

TEST_F(AutoplayTest, WinsFiveLevelsInARowAndSavesTheSixth) {
  engine::LogCapture log;
  auto r = play(5);
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(lines(r), (std::vector<std::string>{"level 0: Success", "level 1: Success", "level 2: Success",
                                                "level 3: Success", "level 4: Success"}));
  EXPECT_TRUE(r.allWon());
  EXPECT_EQ(storedLevel(), 5);
  EXPECT_EQ(r.objectsAtEnd, r.objectsAfterFirstLevel);
  // The swimmer was, every frame, exactly where the solver's motion said it would be.
  EXPECT_EQ(r.replans, 0);
  EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty()) << log.texts(engine::LogLevel::Error).front();
  for (const auto& l : r.reports) EXPECT_GT(l.frames, 600) << l.line();
}

TEST_F(AutoplayTest, ATrapFailsTheRunAndTheRestartPlaysTheSameLevel) {
  auto r = play(1, true);
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(lines(r), (std::vector<std::string>{"level 0: Fail", "level 0: Success"}));
  EXPECT_FALSE(r.allWon());
  EXPECT_EQ(storedLevel(), 1);
}

TEST_F(AutoplayTest, ACorruptRecordStartsAtLevelZeroAndTheGameGoesOn) {
  engine::SettingsStore::instance().setString("pelmora_key_01", "{\"level\":7,");
  engine::LogCapture log;
  auto r = play(2);
  // The rejected record is reported once, by the start-up that tried to read it, and kept aside.
  ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(engine::LogLevel::Error)[0].find("kept a copy in " + dir_.string()), std::string::npos);
  EXPECT_EQ(r.problem, "");
  EXPECT_EQ(lines(r), (std::vector<std::string>{"level 0: Success", "level 1: Success"}));
  // The next-level button wrote a good record over the rejected one.
  EXPECT_EQ(storedLevel(), 2);
}

TEST_F(AutoplayTest, AGameThatFailsToStartEndsTheRunAtOnceWithItsError) {
  // The shipped assets with the game manager's lane template left out.
  const fs::path assets = dir_ / "assets";
  fs::copy(PELMORA_ASSET_ROOT, assets, fs::copy_options::recursive);
  nlohmann::json scene = nlohmann::json::parse(std::ifstream(assets / "Scenes/Game.json"));
  scene["objects"][0]["components"][0].erase("lanePrefab");
  std::ofstream(assets / "Scenes/Game.json") << scene.dump();
  engine::Assets::setRoot(assets.string());
  engine::LogCapture log;
  auto r = play(1);
  engine::Assets::setRoot("");
  EXPECT_EQ(r.problem.rfind("the game did not start: GameManager on 'GameManager' failed in onStart: ", 0),
            0u)
      << r.problem;
  EXPECT_NE(r.problem.find("GameManager.lanePrefab"), std::string::npos) << r.problem;
  EXPECT_LE(r.frames, 30u);
}

TEST_F(AutoplayTest, SavedProgressIsWhereTheNextRunStarts) {
  engine::SettingsStore::instance().setString("pelmora_key_01",
                                              R"({"level":3,"cash":9,"sfx":true,"vibration":false})");
  auto r = play(1);
  EXPECT_EQ(lines(r), (std::vector<std::string>{"level 3: Success"}));
  auto& store = engine::SettingsStore::instance();
  store.reload();
  // The coins of the run count on top of the stored nine.
  ASSERT_EQ(r.reports.size(), 1u);
  EXPECT_GT(r.reports[0].coins, 0);
  EXPECT_EQ(
      store.getString("pelmora_key_01"),
      R"({"level":4,"cash":)" + std::to_string(9 + r.reports[0].coins) + R"(,"sfx":true,"vibration":false})");
}

// "N frames written" counts result.captures: each entry must be one write of one file of its own.
TEST_F(AutoplayTest, EveryCaptureIsOneFileAndRetriedPanelsKeepTheFirstPictures) {
  app::AutoplayOptions o;
  o.levels = 1;
  o.width = 54;
  o.height = 96;
  o.captureDir = dir_ / "shots";
  o.captureEvery = 0;
  o.bot.failFirst = true;
  o.bot.panelDelayFrames = 2;
  const app::AutoplayResult r = app::runAutoplay(o);
  ASSERT_EQ(r.problem, "");
  std::vector<std::string> captured, files;
  for (const auto& p : r.captures) captured.push_back(p.filename().string());
  for (const auto& e : fs::directory_iterator(*o.captureDir)) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(captured,
            (std::vector<std::string>{"level0_Ready.png", "level0_PlayGame.png", "level0_Fail.png",
                                      "level0_Ready_2.png", "level0_PlayGame_2.png", "level0_Success.png"}));
  std::sort(captured.begin(), captured.end());
  EXPECT_EQ(captured, files);
}

}  // namespace

namespace {

TEST_F(AutoplayTest, ARunPausedOnThePausedWindowEndsAsTheSameRunUnpaused) {
  auto plain = play(2);
  engine::SettingsStore::instance().deleteAll();
  app::AutoplayOptions o;
  o.levels = 2;
  o.render = false;
  o.bot.panelDelayFrames = 30;
  o.bot.pauseAtFrame = 200;
  auto paused = app::runAutoplay(o);
  EXPECT_EQ(paused.problem, "");
  ASSERT_EQ(paused.reports.size(), plain.reports.size());
  for (std::size_t i = 0; i < plain.reports.size(); ++i)
    EXPECT_EQ(paused.reports[i].line(), plain.reports[i].line());
  EXPECT_EQ(paused.replans, 0);
  // The pause itself took frames of the host, not of the run.
  EXPECT_GT(paused.frames, plain.frames + 30);
}

}  // namespace
