// Saved progress: the stored record's form, which operations write, the change events, and a
// stored record that does not read, which is kept aside and never silently replaced.
#include "game/GameData.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

using gametest::store;

namespace {

// Drives GameData through a full round trip: text goes into the store, Load turns it into
// saveData, the operations change saveData and raise events, and Save or AddLevel writes it back.
// Results are compared as exact stored text, so a changed member order or spacing fails. The
// events are static, so the fixture's listeners, which collect values in coins and levels, must be
// removed after each test. Records that do not read are followed through the captured error log to
// the copy it names.
class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::resetClassState();
    GameData::onUpdateCoin.add([this](int v) { coins.push_back(v); });
    GameData::onUpdateLevel.add([this](int v) { levels.push_back(v); });
  }
  void TearDown() override {
    // The listeners capture this fixture; left in place, they would write into a destroyed object
    // when a later test raises the event.
    GameData::onUpdateCoin.clear();
    GameData::onUpdateLevel.clear();
  }
  GameData& data() { return *GameData::instance(); }

  // Declared before world, so it is constructed first and destroyed last: the data root still
  // exists while the world is torn down.
  gametest::TempDataRoot root;
  engine::World world;
  std::vector<int> coins, levels;
};

// Spelled out rather than taken from GameData::key(), so a changed key, which would orphan
// existing saves, makes these tests fail.
constexpr const char* kKey = "pelmora_key_01";

TEST_F(GameDataTest, FirstRunStartsOnTheDefaultRecordAndWritesNothing) {
  data().Load();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(data().saveData.cash, 0);
  EXPECT_TRUE(data().saveData.sfx);
  EXPECT_TRUE(data().saveData.vibration);
  EXPECT_FALSE(store().hasKey(kKey));
  EXPECT_FALSE(std::filesystem::exists(store().file()));
  // Load fills saveData without raising either change event.
  EXPECT_TRUE(coins.empty());
  EXPECT_TRUE(levels.empty());
}

TEST_F(GameDataTest, AddLevelRaisesThenSavesTheWholeRecordCompactlyInOrder) {
  store().setString(kKey, R"({"level":4,"cash":120,"sfx":false,"vibration":true})");
  data().Load();
  // The listener runs before the record is written.
  std::string seenByListener = "unset";
  // Captures a local by reference, so the event must not be raised between the end of this test
  // body and the clear in TearDown.
  GameData::onUpdateLevel.add([&](int) { seenByListener = store().getString(kKey); });
  data().AddLevel();
  EXPECT_EQ(levels, std::vector<int>{5});
  EXPECT_EQ(seenByListener, R"({"level":4,"cash":120,"sfx":false,"vibration":true})");
  EXPECT_EQ(store().getString(kKey), R"({"level":5,"cash":120,"sfx":false,"vibration":true})");
  // Written through to the device: a fresh read of the file sees it.
  engine::SettingsStore reread(store().file());
  EXPECT_EQ(reread.getString(kKey), R"({"level":5,"cash":120,"sfx":false,"vibration":true})");
}

TEST_F(GameDataTest, OnlySaveAndAddLevelWrite) {
  store().setString(kKey, R"({"level":3,"cash":30,"sfx":true,"vibration":true})");
  data().Load();
  data().AddCash(5);
  data().UseCash(1);
  data().DecLevel();
  // In memory cash is now 30 + 5 - 1 = 34 and level 2, but the store still holds the old record.
  EXPECT_EQ(store().getString(kKey), R"({"level":3,"cash":30,"sfx":true,"vibration":true})");
  // Closing here and starting again restores the higher level.
  data().Load();
  EXPECT_EQ(data().saveData.level, 3);
  data().DecLevel();
  data().Save();
  // Cash is 30, not 34, because the second Load threw the unsaved changes away.
  EXPECT_EQ(store().getString(kKey), R"({"level":2,"cash":30,"sfx":true,"vibration":true})");
}

// Saving at the end of a run keeps the cash and the switches as they are now and the level as the
// store last held it: read by Load, or written by the last Save.
TEST_F(GameDataTest, SaveKeepingLevelStoresTheCashButNeverALoweredLevel) {
  store().setString(kKey, R"({"level":3,"cash":30,"sfx":true,"vibration":true})");
  data().Load();
  data().DecLevel();
  data().DecLevel();
  data().AddCash(7);
  data().saveData.vibration = false;
  data().SaveKeepingLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":3,"cash":37,"sfx":true,"vibration":false})");
  EXPECT_EQ(data().saveData.level, 1);  // the run goes on at the lowered level
  EXPECT_EQ(levels, (std::vector<int>{2, 1}));
  // After an explicit Save at the lower level, that level is the stored one.
  data().Save();
  data().AddCash(1);
  data().SaveKeepingLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":1,"cash":38,"sfx":true,"vibration":false})");
  // With nothing stored yet, the level of the default record.
  store().deleteAll();
  data().Load();
  data().AddCash(2);
  data().SaveKeepingLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":0,"cash":2,"sfx":true,"vibration":true})");
}

TEST_F(GameDataTest, CashAndLevelArithmetic) {
  data().saveData.cash = 30;
  // Spending more than there is stops at zero: 30 - 50 gives 0, not -20.
  data().UseCash(50);
  EXPECT_EQ(data().saveData.cash, 0);
  data().saveData.cash = 5;
  // AddCash has no such floor, so a negative amount can take the balance below zero.
  data().AddCash(-10);
  EXPECT_EQ(data().saveData.cash, -5);
  // Two events for two calls; assigning saveData.cash directly raises none.
  EXPECT_EQ(coins, (std::vector<int>{0, -5}));

  data().saveData.level = 0;
  data().DecLevel();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(levels, std::vector<int>{0});  // raised even when the level stays
  EXPECT_FALSE(store().hasKey(kKey));

  data().saveData.level = 3;
  EXPECT_EQ(data().GetSeed(), 21);
  // Extreme stored values wrap like 32-bit integers instead of failing.
  data().saveData.level = INT_MAX;
  // The expected value is multiplied as unsigned, because signed overflow is undefined in C++.
  // INT_MAX * 7 wraps to 2147483641.
  EXPECT_EQ(data().GetSeed(), static_cast<int32_t>(static_cast<uint32_t>(INT_MAX) * 7u));
  data().saveData.cash = INT_MAX;
  data().AddCash(1);
  EXPECT_EQ(data().saveData.cash, INT_MIN);
}

TEST_F(GameDataTest, PartialOrExtraMembersKeepDefaultsAndIgnoreExtras) {
  // Members are matched by name, not position, and an unknown one is skipped even when its value
  // is an array.
  store().setString(kKey, R"({"cash":7,"bonus":[1,2],"level":2})");
  data().Load();
  EXPECT_EQ(data().saveData.level, 2);
  EXPECT_EQ(data().saveData.cash, 7);
  EXPECT_TRUE(data().saveData.sfx);
  EXPECT_TRUE(data().saveData.vibration);
}

// The one error Load logged, and the copy of the stored entry it names.
std::filesystem::path keptCopy(const engine::LogCapture& log) {
  // The path is everything after the marker, so the log message has to end with it. On a mismatch
  // an empty path is returned and the expectation has already failed.
  const auto errors = log.texts(engine::LogLevel::Error);
  EXPECT_EQ(errors.size(), 1u);
  if (errors.empty()) return {};
  const std::string marker = "kept a copy in ";
  const auto at = errors[0].find(marker);
  EXPECT_NE(at, std::string::npos) << errors[0];
  if (at == std::string::npos) return {};
  return errors[0].substr(at + marker.size());
}

TEST_F(GameDataTest, AnUnreadableRecordIsKeptAsideAndTheMembersThatReadSurvive) {
  struct Case {
    std::string text;
    int level, cash;
    bool sfx, vibration;
  };
  const Case cases[] = {
      {R"({"level":40,"cash":9,"sfx":1,"vibration":false})", 40, 9, true, false},
      {R"({"level":"5","cash":9,"sfx":false,"vibration":false})", 0, 9, false, false},
      {R"({"level":5.5,"cash":9,"sfx":false,"vibration":false})", 0, 9, false, false},
      {R"({"level":null,"cash":9,"sfx":false,"vibration":false})", 0, 9, false, false},
      {R"({"level":2147483648,"cash":9,"sfx":false,"vibration":false})", 0, 9, false, false},
      // Not JSON at all (the number does not fit a double), not an object: nothing reads.
      {R"({"level":1e400,"cash":9,"sfx":false,"vibration":false})", 0, 0, true, true},
      {"{\"level\":", 0, 0, true, true},
      {"[1,2]", 0, 0, true, true},
      {"null", 0, 0, true, true},
      // Nested far deeper than any record: refused before the reader walks it.
      {"{\"level\":" + std::string(200000, '[') + "1" + std::string(200000, ']') + ",\"cash\":9}", 0, 0, true,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    store().setString(kKey, c.text);
    data().saveData.level = 77;
    engine::LogCapture log;
    data().Load();
    EXPECT_EQ(data().saveData.level, c.level);
    EXPECT_EQ(data().saveData.cash, c.cash);
    EXPECT_EQ(data().saveData.sfx, c.sfx);
    EXPECT_EQ(store().getString(kKey), c.text) << "Load writes nothing";
    const std::filesystem::path copy = keptCopy(log);
    ASSERT_TRUE(std::filesystem::exists(copy)) << copy;
    EXPECT_EQ(copy.parent_path(), store().file().parent_path());
    EXPECT_EQ(engine::SettingsStore(copy).getString(kKey), c.text);

    // The first win writes what was kept, one level up; the copy stays.
    data().AddLevel();
    const auto flag = [](bool b) { return b ? std::string("true") : std::string("false"); };
    EXPECT_EQ(store().getString(kKey), "{\"level\":" + std::to_string(c.level + 1) +
                                           ",\"cash\":" + std::to_string(c.cash) + ",\"sfx\":" + flag(c.sfx) +
                                           ",\"vibration\":" + flag(c.vibration) + "}");
    EXPECT_EQ(engine::SettingsStore(copy).getString(kKey), c.text);
  }
}

TEST_F(GameDataTest, AnEntryOfAnotherTypeIsReportedAndKeptAside) {
  store().setInt(kKey, 12);
  data().saveData.level = 9;
  engine::LogCapture log;
  data().Load();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_NE(log.texts(engine::LogLevel::Error).at(0).find("stored as an int"), std::string::npos);
  EXPECT_EQ(engine::SettingsStore(keptCopy(log)).getInt(kKey), 12);
  // The int entry stays in the store untouched; Load neither converts nor removes it.
  EXPECT_EQ(store().getInt(kKey), 12);
}

TEST_F(GameDataTest, WithoutACopyTheUnreadableRecordIsNotSavedOver) {
  store().setString(kKey, R"({"level":40,"sfx":"on"})");
  // A file where the data folder was: nothing can be written beside the store.
  const std::filesystem::path folder = store().file().parent_path();
  std::filesystem::remove_all(folder);
  { std::ofstream blocker(folder); }
  engine::LogCapture log;
  data().Load();
  EXPECT_EQ(data().saveData.level, 40);
  ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(engine::LogLevel::Error)[0].find("will not be saved over"), std::string::npos);
  data().AddLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":40,"sfx":"on"})");

  std::filesystem::remove(folder);
  data().AddLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":42,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(engine::SettingsStore(store().file()).getString(kKey), store().getString(kKey));
  bool copied = false;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("settings.json.rejected-", 0) == 0)
      copied = engine::SettingsStore(e.path()).getString(kKey) == R"({"level":40,"sfx":"on"})";
  EXPECT_TRUE(copied);
}

TEST_F(GameDataTest, OnceTheUnkeptRecordIsGoneSavingWorksAgain) {
  store().setString(kKey, R"({"level":40,"sfx":"on"})");
  const std::filesystem::path folder = store().file().parent_path();
  std::filesystem::remove_all(folder);
  { std::ofstream blocker(folder); }
  data().Load();
  store().deleteKey(kKey);  // in memory only: the folder is still blocked
  std::filesystem::remove(folder);
  data().AddLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":41,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(engine::SettingsStore(store().file()).getString(kKey), store().getString(kKey));
}

TEST_F(GameDataTest, TheLevelStaysInRangeAndAStoredNegativeLevelIsNotAnError) {
  data().saveData.level = INT_MAX;
  data().AddLevel();
  EXPECT_EQ(data().saveData.level, INT_MAX);
  EXPECT_EQ(levels, std::vector<int>{INT_MAX});
  EXPECT_EQ(store().getString(kKey), "{\"level\":2147483647,\"cash\":0,\"sfx\":true,\"vibration\":true}");

  const std::string negative = R"({"level":-5,"cash":3,"sfx":false,"vibration":true})";
  store().setString(kKey, negative);
  engine::LogCapture log;
  data().Load();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(data().saveData.cash, 3);
  EXPECT_FALSE(data().saveData.sfx);
  EXPECT_TRUE(log.texts(engine::LogLevel::Error).empty());
  for (const auto& e : std::filesystem::directory_iterator(store().file().parent_path()))
    EXPECT_EQ(e.path().filename().string().find(".rejected-"), std::string::npos) << e.path();
  EXPECT_EQ(store().getString(kKey), negative) << "Load writes nothing";
  data().AddLevel();
  EXPECT_EQ(data().saveData.level, 1);
}

}  // namespace
