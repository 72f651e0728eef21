// The player's progress for the whole run (level, cash total, sound and vibration switches),
// kept in the settings store under one key as a compact JSON record. Changes of cash and level
// are broadcast through two class-level events; only Save (and AddLevel and SaveKeepingLevel
// through it) writes.
#pragma once

#include <cstdint>

#include "engine/core/Event.h"
#include "engine/platform/JsonRecord.h"
#include "foundation/Singleton.h"

namespace pelmora {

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

  // The events' listeners are this thread's: each thread runs its own world.
  /// Raised with the new cash total after every cash change.
  static inline thread_local engine::Event<int> onUpdateCoin;
  /// Raised with the new level after every level change.
  static inline thread_local engine::Event<int> onUpdateLevel;

  /// The live record: a default one until Load replaces it.
  Data saveData;

  /// Replaces saveData from the settings store; an absent or empty entry gives the default
  /// record. A stored record that does not read is never silently replaced: the entry is copied
  /// beside the store (SettingsStore::keepAside), one error names the problem and the copy, and
  /// saveData keeps every member that did read (defaults for the rest; all defaults when the
  /// text is not a JSON object or the entry is not a text). A text nested deeper than any record
  /// is unreadable too. A stored level below 0 reads as 0. Nothing is written to the store.
  void Load();
  /// Writes saveData under the save key (not while an unreadable stored record has no copy).
  void Save();
  /// Writes the record with the level as last stored (loaded or saved) and everything else as it
  /// is now: the cash and the switches keep, while a level lowered by DecLevel is not stored.
  void SaveKeepingLevel();
  void AddCash(int32_t coin);
  /// Floored at 0.
  void UseCash(int32_t coin);
  /// Level + 1 (the largest level stays as it is), raises onUpdateLevel, then saves.
  void AddLevel();
  /// Level - 1, floored at 0; not saved.
  void DecLevel();
  /// The level times 7 (32-bit, wrapping).
  int32_t GetSeed() const;

  /// The settings-store key of the record.
  static constexpr const char* key() { return saveKey; }

 private:
  static constexpr const char* saveKey = "pelmora_key_01";
  // Set when Load met an unreadable record and could not copy it aside: Save must not write
  // over it until a copy exists.
  bool unkeptRecord_ = false;
  // The level the store holds as far as this run knows: read by Load, written by Save.
  int32_t storedLevel_ = 0;
};

PELMORA_JSON_RECORD(GameData::Data, level, cash, sfx, vibration)

}  // namespace pelmora
