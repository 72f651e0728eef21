// The one component that owns the game's step. Setting a step does the step's work (a new stage
// and a reset swimmer on Ready, a live swimmer on PlayGame) and then broadcasts it; the main
// screen shows one panel per step from that broadcast. It also generates the stage: lane
// segments, the goal, and alternating blocks of coins and traps drawn from a generator seeded
// with the level, so a level always looks the same.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "foundation/SeededRandom.h"
#include "game/GameStep.h"
#include "game/StagePieces.h"

namespace pelmora {

class Player;

class GameManager : public engine::Component {
 public:
  /// The scene's game manager, set when it is created; one per thread (one world per thread).
  static inline thread_local engine::Ref<GameManager> instance;
  /// Raised after every SetGameStep; its listeners are this thread's.
  static inline thread_local engine::Event<GameStep> onChangeGameStep;

  /// The depths coins and traps are drawn from; -0.1 twice, so just under the surface is the
  /// most common.
  static constexpr std::array<float, 4> heights = {-0.1f, -0.1f, -2.5f, -5.0f};

  engine::Ref<Player> player;
  /// x: distance between neighbouring coins along the lane; y: height step of a zig-zag run.
  engine::Vector2 cashOffset;
  engine::Ref<Tile> lanePrefab;
  engine::Ref<Tile> goalPrefab;
  engine::Ref<Cash> cashPrefab;
  std::vector<engine::Ref<Trap>> trapPrefabs;
  engine::Ref<engine::SceneObject> laneRoot;

  /// Does the step's work, then broadcasts it. Any step may be set at any time.
  void SetGameStep(GameStep step);
  /// Clears the lane root and generates the stage for the current level.
  void DoGenStage();
  /// The same for a given level (tools and benchmarks generate levels without a saved record).
  void DoGenStage(int32_t level);
  /// One run of coins from pos.z; returns the position after the run.
  engine::Vector3 DoGenCash(int level, SeededRandom& rnd, engine::Vector3 pos);
  /// One trap at pos.z; returns the position after it.
  engine::Vector3 DoGenTrap(int level, SeededRandom& rnd, engine::Vector3 pos);

  void onCreate() override;
  void onStart() override;
};

}  // namespace pelmora
