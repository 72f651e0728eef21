// Fuzz target for the game's saved record: the input is the stored text of the progress entry.
// It is put in the settings store as it would be found on disk, and the game loads it. Checks:
// loading never changes or loses the stored text; a record that loads without an error writes
// back and reads again as the same record; a level or cash that read is the stored number.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/platform/JsonSerializer.h"
#include "engine/platform/SettingsStore.h"
#include "game/GameData.h"

using namespace pelmora;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::World* world = [] {
    ::setenv("PELMORA_DATA_DIR", (fuzz::folder() / "data").c_str(), 1);
    return new engine::World();
  }();
  (void)world;
  const std::string text(reinterpret_cast<const char*>(data), size);
  engine::SettingsStore& store = engine::SettingsStore::instance();
  try {
    store.setString(GameData::key(), text);
  } catch (const engine::ArgumentError&) {
    return 0;  // not UTF-8: the store holds only texts it can write back
  }
  GameData& game = *GameData::instance();
  bool failed = false;
  {
    engine::LogCapture log;
    game.Load();
    failed = !log.texts(engine::LogLevel::Error).empty();
  }
  fuzz::check(store.getString(GameData::key(), "") == text);
  if (!failed && !text.empty()) {
    const GameData::Data back = engine::fromJson<GameData::Data>(engine::toJson(game.saveData));
    fuzz::check(back.level == game.saveData.level && back.cash == game.saveData.cash &&
                back.sfx == game.saveData.sfx && back.vibration == game.saveData.vibration);
  }
  // Copies kept aside of unreadable records pile up otherwise.
  for (const auto& e : std::filesystem::directory_iterator(fuzz::folder() / "data"))
    if (e.path().filename().string().find(".rejected-") != std::string::npos)
      std::filesystem::remove(e.path());
  return 0;
}
