// The real game scene in a logic-only world, for tools that look at many levels: generates any
// level with the game's own DoGenStage and templates and reads it back with its colliders.
#pragma once

#include <memory>

#include "app/LevelSolver.h"

namespace pelmora {

class GameManager;
class Player;

namespace app {

class Host;

class LevelLab {
 public:
  /// Loads the scene and runs its first frame. Throws engine::AssetError or
  /// engine::MissingReferenceError when the scene, its GameManager or its swimmer is missing.
  explicit LevelLab(const std::string& scene = "Scenes/Game");
  ~LevelLab();

  /// Generates `level` (replacing the previous stage) and reads it back.
  StageModel generate(int level);
  SwimmerModel swimmer();
  /// The swimmer with its shapes taken once and moved along by value (SwimmerModel::rigidShapes):
  /// it holds nothing of the engine, so it outlives the lab and serves several threads at once.
  /// For the game's swimmer (a root object) the shapes are bit for bit the engine's own.
  SwimmerModel detachedSwimmer();

 private:
  std::unique_ptr<Host> host_;
};

}  // namespace app

}  // namespace pelmora
