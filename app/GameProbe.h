// Reads the running game the way the bot and the solver need it: the stage under the lane root
// with every collider the swimmer can touch (classified as the swimmer's contact handler does),
// the swimmer's motion settings and collider shapes, which panel shows, and where a UI element
// lies on the screen.
#pragma once

#include <optional>
#include <string>

#include "app/LevelSolver.h"
#include "engine/core/World.h"
#include "engine/math/Vector2.h"

namespace pelmora {

class GameManager;
class Player;

namespace engine {
class RectTransform;
}

namespace app {

/// The stage now under `manager`'s lane root (objects on their way out skipped) with the
/// colliders the swimmer `player` can start a trigger contact with.
StageModel readStageModel(const GameManager& manager, const Player& player, int level);

/// The swimmer's motion and shapes. Shapes are taken exactly as the physics step takes them:
/// the swimmer is put at the asked position for the moment of the query, then put back.
SwimmerModel swimmerModel(Player& player);

/// The index of the one active step panel of the main screen, or empty when none (or several).
std::optional<int> visiblePanel();

/// The screen point (pixels from the lower left) at the centre of a UI rectangle.
std::optional<engine::Vector2> screenCenter(const engine::RectTransform& rect);

/// Live scene objects outside the lane root's subtree: what must stay the same from level to
/// level (the stage itself differs with every level).
std::size_t objectsBesideStage(const engine::World& world);

/// Loads the game scene into `world`, a world of a new run: class-level state that a previous
/// world of this process left behind (a singleton marked as shut down) starts afresh.
void loadGameScene(engine::World& world, const std::string& scene = "Scenes/Game");

/// The game's objects once the scene has loaded; throws engine::MissingReferenceError naming the
/// missing one.
GameManager& requireManager();
Player& requirePlayer();

}  // namespace app

}  // namespace pelmora
