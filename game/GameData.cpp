// Saved progress: reading and writing the record, and the level and cash operations.
#include "game/GameData.h"

#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/platform/JsonSerializer.h"
#include "engine/platform/SettingsStore.h"

namespace pelmora {

namespace {
// Counters wrap like 32-bit integers instead of overflowing into undefined behaviour.
int32_t wrappingAdd(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

// The record is flat; anything nested deeper than this is not one, and reading or quoting a
// value nested hundreds of thousands deep would exhaust the stack.
constexpr int kMaxRecordDepth = 64;

// Whether arrays and objects in `text` nest deeper than `limit` (brackets inside strings do not
// count). Runs before the JSON reader sees the text.
bool nestsDeeperThan(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return true;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return false;
}
}  // namespace

void GameData::Load() {
  // Whatever way Load ends, the level it leaves is the one the store holds (or will, defaults).
  struct NoteLevel {
    GameData& d;
    ~NoteLevel() { d.storedLevel_ = d.saveData.level; }
  } noteLevel{*this};
  engine::SettingsStore& store = engine::SettingsStore::instance();
  unkeptRecord_ = false;
  const std::string_view type = store.typeOf(saveKey);
  if (type.empty()) {
    saveData = Data();
    return;
  }
  Data loaded;
  std::string problem;
  if (type != "string") {
    problem = "it is stored as " + std::string(type == "int" ? "an int" : "a float") + ", not as a text";
  } else {
    const std::string text = store.getString(saveKey, "");
    if (text.empty()) {
      saveData = Data();
      return;
    }
    std::vector<std::string> rejected;
    if (nestsDeeperThan(text, kMaxRecordDepth)) {
      problem = "it nests deeper than " + std::to_string(kMaxRecordDepth) + " levels";
    } else {
      try {
        loaded = engine::fromJsonKeepingGoodMembers<Data>(text, rejected);
      } catch (const engine::FormatError& e) {
        problem = e.what();
      }
    }
    // A level below 0 reads, but no level is below the first: it starts there.
    if (loaded.level < 0) loaded.level = 0;
    for (const std::string& r : rejected) problem += (problem.empty() ? "" : "; ") + r;
    if (problem.empty()) {
      saveData = loaded;
      return;
    }
    if (!rejected.empty()) problem += "; kept the members that read";
  }
  // The stored progress goes aside before anything can write over it.
  std::string kept;
  try {
    kept = "kept a copy in " + store.keepAside(saveKey).string();
    unkeptRecord_ = false;
  } catch (const engine::Error& e) {
    kept = std::string(e.what()) + "; it will not be saved over";
    unkeptRecord_ = true;
  }
  engine::log::error(std::string("Saved progress \"") + saveKey + "\" in " + store.file().string() +
                     " could not be read (" + problem + "); " + kept);
  saveData = loaded;
}

void GameData::Save() {
  engine::SettingsStore& store = engine::SettingsStore::instance();
  if (unkeptRecord_ && !store.hasKey(saveKey)) unkeptRecord_ = false;  // nothing left to lose
  if (unkeptRecord_) {
    // The unreadable record still has no copy: writing now would lose it.
    try {
      const auto kept = store.keepAside(saveKey);
      unkeptRecord_ = false;
      engine::log::info("Kept a copy of the unreadable saved progress in " + kept.string());
    } catch (const engine::Error& e) {
      engine::log::error(std::string("Progress not saved: ") + e.what());
      return;
    }
  }
  store.setString(saveKey, engine::toJson(saveData));
  storedLevel_ = saveData.level;
}

void GameData::SaveKeepingLevel() {
  const int32_t live = saveData.level;
  saveData.level = storedLevel_;
  Save();
  saveData.level = live;
}

void GameData::AddCash(int32_t coin) {
  saveData.cash = wrappingAdd(saveData.cash, coin);
  onUpdateCoin(saveData.cash);
}

void GameData::UseCash(int32_t coin) {
  // Widened to 64 bits so the subtraction itself cannot overflow. With 30 in cash, using 50 gives
  // -20, which is stored as 0.
  const int64_t left = static_cast<int64_t>(saveData.cash) - coin;
  saveData.cash = left < 0 ? 0 : static_cast<int32_t>(static_cast<uint32_t>(left));
  onUpdateCoin(saveData.cash);
}

void GameData::AddLevel() {
  // The last level stays the last: wrapping would send the player to a negative level.
  if (saveData.level < 0) saveData.level = 0;
  if (saveData.level < std::numeric_limits<int32_t>::max()) ++saveData.level;
  onUpdateLevel(saveData.level);
  Save();
}

void GameData::DecLevel() {
  // Testing before subtracting also brings a negative level, possible after wrapping, back to 0.
  saveData.level = saveData.level <= 0 ? 0 : saveData.level - 1;
  onUpdateLevel(saveData.level);
}

// GameManager::DoGenStage computes its seed with the same formula on its own, so the two must be
// changed together. Level 3 gives 21.
int32_t GameData::GetSeed() const { return static_cast<int32_t>(static_cast<uint32_t>(saveData.level) * 7u); }

PELMORA_COMPONENT(GameData, "GameData") {}

}  // namespace pelmora
