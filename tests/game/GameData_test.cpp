// Saved progress: the stored record's form, which operations write, the change events, and a
// stored text the JSON reader rejects.
#include "game/GameData.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "engine/core/Errors.h"
#include "engine/core/World.h"
#include "tests/game/GameTestSupport.h"

using gametest::store;

namespace {

class GameDataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gametest::resetClassState();
    GameData::onUpdateCoin.add([this](int v) { coins.push_back(v); });
    GameData::onUpdateLevel.add([this](int v) { levels.push_back(v); });
  }
  void TearDown() override {
    GameData::onUpdateCoin.clear();
    GameData::onUpdateLevel.clear();
  }
  GameData& data() { return *GameData::instance(); }

  gametest::TempDataRoot root;
  engine::World world;
  std::vector<int> coins, levels;
};

constexpr const char* kKey = "pelmora_key_01";

TEST_F(GameDataTest, FirstRunStartsOnTheDefaultRecordAndWritesNothing) {
  data().Load();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(data().saveData.cash, 0);
  EXPECT_TRUE(data().saveData.sfx);
  EXPECT_TRUE(data().saveData.vibration);
  EXPECT_FALSE(store().hasKey(kKey));
  EXPECT_FALSE(std::filesystem::exists(store().file()));
  EXPECT_TRUE(coins.empty());
  EXPECT_TRUE(levels.empty());
}

TEST_F(GameDataTest, AddLevelRaisesThenSavesTheWholeRecordCompactlyInOrder) {
  store().setString(kKey, R"({"level":4,"cash":120,"sfx":false,"vibration":true})");
  data().Load();
  // The listener runs before the record is written.
  std::string seenByListener = "unset";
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
  EXPECT_EQ(store().getString(kKey), R"({"level":3,"cash":30,"sfx":true,"vibration":true})");
  // Closing here and starting again restores the higher level.
  data().Load();
  EXPECT_EQ(data().saveData.level, 3);
  data().DecLevel();
  data().Save();
  EXPECT_EQ(store().getString(kKey), R"({"level":2,"cash":30,"sfx":true,"vibration":true})");
}

TEST_F(GameDataTest, CashAndLevelArithmetic) {
  data().saveData.cash = 30;
  data().UseCash(50);
  EXPECT_EQ(data().saveData.cash, 0);
  data().saveData.cash = 5;
  data().AddCash(-10);
  EXPECT_EQ(data().saveData.cash, -5);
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
  EXPECT_EQ(data().GetSeed(), static_cast<int32_t>(static_cast<uint32_t>(INT_MAX) * 7u));
  data().saveData.cash = INT_MAX;
  data().AddCash(1);
  EXPECT_EQ(data().saveData.cash, INT_MIN);
}

TEST_F(GameDataTest, PartialOrExtraMembersKeepDefaultsAndIgnoreExtras) {
  store().setString(kKey, R"({"cash":7,"bonus":[1,2],"level":2})");
  data().Load();
  EXPECT_EQ(data().saveData.level, 2);
  EXPECT_EQ(data().saveData.cash, 7);
  EXPECT_TRUE(data().saveData.sfx);
  EXPECT_TRUE(data().saveData.vibration);
}

TEST_F(GameDataTest, RejectedTextFailsLoadKeepsTheDefaultAndStaysUntilTheNextAddLevel) {
  const std::vector<std::string> rejected = {
      "{\"level\":", "not json", "[1,2]", "{\"level\":\"three\"}", "{\"level\":99999999999}", "null",
  };
  for (const std::string& text : rejected) {
    SCOPED_TRACE(text);
    store().setString(kKey, text);
    data().saveData = GameData::Data();
    EXPECT_THROW(data().Load(), engine::FormatError);
    EXPECT_EQ(data().saveData.level, 0);
    EXPECT_TRUE(data().saveData.sfx);
    EXPECT_EQ(store().getString(kKey), text);
  }
  data().DecLevel();
  data().AddCash(3);
  EXPECT_EQ(store().getString(kKey), "null");
  data().AddLevel();
  EXPECT_EQ(store().getString(kKey), R"({"level":1,"cash":3,"sfx":true,"vibration":true})");
}

TEST_F(GameDataTest, AnEntryOfAnotherTypeCountsAsNoRecord) {
  store().setInt(kKey, 12);
  data().saveData.level = 9;
  data().Load();
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(store().getInt(kKey), 12);
}

}  // namespace
