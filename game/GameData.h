// The player's progress for the whole run (level, cash total, sound and vibration switches),
// kept in the settings store under one key as a compact JSON record. Changes of cash and level
// are broadcast through two class-level events; only Save (and AddLevel through it) writes.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/platform/JsonSerializer.h"
#include "foundation/Singleton.h"

class GameData : public Singleton<GameData> {
 public:
  /// The stored record; members in the order of the stored text.
  struct Data {
    Data() : sfx(true), vibration(true) {}
    int32_t level = 0;
    int32_t cash = 0;
    bool sfx;
    bool vibration;
  };

  /// Raised with the new cash total after every cash change.
  static inline engine::Event<int> onUpdateCoin;
  /// Raised with the new level after every level change.
  static inline engine::Event<int> onUpdateLevel;

  /// The live record: a default one until Load replaces it.
  Data saveData;

  /// Replaces saveData from the settings store; an absent or empty entry gives the default
  /// record. Text the JSON reader rejects throws its FormatError, leaving saveData and the
  /// store as they were.
  void Load();
  /// Writes saveData under the save key.
  void Save();
  void AddCash(int32_t coin);
  /// Floored at 0.
  void UseCash(int32_t coin);
  /// Level + 1, raises onUpdateLevel, then saves.
  void AddLevel();
  /// Level - 1, floored at 0; not saved.
  void DecLevel();
  /// The level times 7 (32-bit, wrapping).
  int32_t GetSeed() const;

  /// The settings-store key of the record.
  static constexpr const char* key() { return saveKey; }

 private:
  static constexpr const char* saveKey = "pelmora_key_01";
};

PELMORA_JSON_RECORD(GameData::Data, level, cash, sfx, vibration)
