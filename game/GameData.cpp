// Saved progress: reading and writing the record, and the level and cash operations.
#include "game/GameData.h"

#include <string>

#include "engine/core/Reflection.h"
#include "engine/platform/SettingsStore.h"

namespace {
// Counters wrap like 32-bit integers instead of overflowing into undefined behaviour.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
}  // namespace

void GameData::Load() {
  const std::string text = engine::SettingsStore::instance().getString(saveKey, "");
  if (text.empty()) {
    saveData = Data();
    return;
  }
  // Parsed into a temporary: a rejected text leaves the current record in place.
  Data loaded = engine::fromJson<Data>(text);
  saveData = loaded;
}

void GameData::Save() { engine::SettingsStore::instance().setString(saveKey, engine::toJson(saveData)); }

void GameData::AddCash(int32_t coin) {
  saveData.cash = wrappingAdd(saveData.cash, coin);
  onUpdateCoin(saveData.cash);
}

void GameData::UseCash(int32_t coin) {
  const int64_t left = static_cast<int64_t>(saveData.cash) - coin;
  saveData.cash = left < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(left));
  onUpdateCoin(saveData.cash);
}

void GameData::AddLevel() {
  saveData.level = wrappingAdd(saveData.level, 1);
  onUpdateLevel(saveData.level);
  Save();
}

void GameData::DecLevel() {
  saveData.level = saveData.level <= 0 ? 0 : saveData.level - 1;
  onUpdateLevel(saveData.level);
}

int32_t GameData::GetSeed() const { return static_cast<int32_t>(static_cast<uint32_t>(saveData.level) * 7u); }

PELMORA_COMPONENT(GameData, "GameData") {}
