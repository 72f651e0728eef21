// Game flow and stage generation. The generation arithmetic is single precision and its draw
// order is fixed: every level must come out the same on every device and in every run.
#include "game/GameManager.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "foundation/SceneHelper.h"
#include "game/GameData.h"
#include "game/Player.h"
#include "game/TemplateField.h"

namespace pelmora {

using engine::Vector3;

void GameManager::onCreate() {
  // Set first, so the manager is reachable even when loading the record fails.
  instance = this;
  GameData::instance()->Load();
}

void GameManager::onStart() { SetGameStep(GameStep::Ready); }

void GameManager::SetGameStep(GameStep step) {
  switch (step) {
    case GameStep::Ready:
      DoGenStage();
      player->Setup();
      break;
    case GameStep::PlayGame:
      player->StartGame();
      break;
    default:
      break;
  }
  if (!onChangeGameStep.empty()) onChangeGameStep(step);
}

void GameManager::DoGenStage() { DoGenStage(GameData::instance()->saveData.level); }

void GameManager::DoGenStage(int32_t level) {
  SceneHelper::destroyAllChilds(laneRoot);
  engine::Transform& root = laneRoot->transform();
  engine::World& w = world();

  Vector3 pos(0, 0, 0);
  SeededRandom rnd(static_cast<int32_t>(static_cast<uint32_t>(level) * 7u));
  const int count = level < 2 ? 2 : 3;

  // Segments end to end by half sizes, then the goal after the last one.
  const Tile* previous = nullptr;
  for (int i = 0; i < count; ++i) {
    engine::Ref<Tile> segment = w.instantiate(*lanePrefab, &root);
    if (!segment) continue;  // its own hooks destroyed the copy
    if (previous == nullptr)
      pos.z += segment->size * 0.5f;
    else
      pos.z += previous->size * 0.5f + segment->size * 0.5f;
    segment->transform().setPosition({0, 0, pos.z});
    previous = segment.get();
  }
  if (engine::Ref<Tile> goal = w.instantiate(*goalPrefab, &root)) {
    pos.z += (previous ? previous->size * 0.5f : 0) + goal->size * 0.5f;
    goal->transform().setPosition({0, 0, pos.z});
  }

  // The item zone ends at a fixed 50 per segment, whatever the segments' real size.
  const float limit = static_cast<float>(count * 50 - 30);
  pos.y = 0;
  pos.z = 30;
  bool cashBlock = rnd.Next(0, 2) == 0;
  while (pos.z < limit) {
    if (cashBlock) {
      pos = DoGenCash(level, rnd, pos);
      pos.z += 5;
    } else {
      const int traps = level < 2 ? rnd.Next(1, 4) : rnd.Next(2, 7);
      for (int i = 0; i < traps; ++i) pos = DoGenTrap(level, rnd, pos);
      pos.z += 8;
    }
    cashBlock = !cashBlock;
  }
}

Vector3 GameManager::DoGenCash(int level, SeededRandom& rnd, Vector3 pos) {
  // A direction of 0 (not +1) keeps a zig-zag run flat.
  float dir = rnd.Next(0, 2) == 0 ? -1.0f : 0.0f;
  const int count = level < 4 ? rnd.Next(5, 14) : rnd.Next(8, 18);
  const bool zigzag = rnd.Next(0, 2) == 1;
  float y = heights[rnd.Next(0, 4)];

  engine::World& w = world();
  engine::Transform& root = laneRoot->transform();
  float z = pos.z;
  for (int i = 0; i < count; ++i) {
    if (engine::Ref<Cash> coin = w.instantiate(*cashPrefab, &root))
      coin->transform().setPosition({pos.x, y, z});
    z += cashOffset.x;
    if (zigzag) {
      const float t = y + dir * cashOffset.y;
      // The band is -5 to 0 inclusive; the turned value is not tested again.
      if (t > 0 || t < -5) {
        y = y - cashOffset.y * dir;
        dir = -dir;
      } else {
        y = t;
      }
    }
  }
  return {pos.x, y, z};
}

Vector3 GameManager::DoGenTrap(int level, SeededRandom& rnd, Vector3 pos) {
  (void)level;  // traps look the same at every level
  const float y = heights[rnd.Next(0, 4)];
  const int index = rnd.Next(0, static_cast<int32_t>(trapPrefabs.size()));
  if (index >= static_cast<int>(trapPrefabs.size()))
    throw engine::ArgumentOutOfRangeError("GameManager.trapPrefabs has no entry " + std::to_string(index) +
                                          " (it holds " + std::to_string(trapPrefabs.size()) +
                                          "); the scene must give at least one trap template.");
  if (engine::Ref<Trap> trap = world().instantiate(*trapPrefabs[index], &laneRoot->transform()))
    trap->transform().setPosition({pos.x, y, pos.z});
  const int gap = rnd.Next(3, 6);
  return {pos.x, y, pos.z + static_cast<float>(gap)};
}

PELMORA_COMPONENT(GameManager, "GameManager") {
  t.field("player", &GameManager::player);
  t.field("cashOffset", &GameManager::cashOffset);
  t.field("lanePrefab", templatefield::one(&GameManager::lanePrefab, "Tile"));
  t.field("goalPrefab", templatefield::one(&GameManager::goalPrefab, "Tile"));
  t.field("cashPrefab", templatefield::one(&GameManager::cashPrefab, "Cash"));
  t.field("trapPrefabs", templatefield::list(&GameManager::trapPrefabs, "Trap"));
  t.field("laneRoot", &GameManager::laneRoot);
  t.method("DoGenStage", static_cast<void (GameManager::*)()>(&GameManager::DoGenStage));
}

}  // namespace pelmora
