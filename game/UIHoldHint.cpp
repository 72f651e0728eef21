// Dive hint.
#include "game/UIHoldHint.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/platform/SettingsStore.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/StagePieces.h"

namespace pelmora {

namespace {

// Works out, during a run, whether the dive hint shows. The step event marks the run's start and
// end and sets the z baseline; onUpdate then compares that baseline with the swimmer's new z,
// scans the lane's traps, and either latches reached_ or stores the learned key. Visibility is
// derived from those two at the end of the update, so the stored key outranks the latch.
bool holding(const engine::Input& input) {
  if (input.getMouseButton(0) || input.getKey(engine::KeyCode::Space)) return true;
  for (const engine::Touch& t : input.touches())
    if (t.phase != engine::TouchPhase::Ended && t.phase != engine::TouchPhase::Canceled) return true;
  return false;
}

/// The y band the swimmer's body covers at the surface, from its colliders.
float surfaceHalfHeight(const Player& player) {
  float half = 0;
  for (const engine::Collider* c : player.sceneObject().getComponents<engine::Collider>())
    half = std::max(half, c->bounds().extents.y);
  return half;
}

/// A trap a swimmer at the surface would hit, so the player must dive under it.
bool needsDive(const engine::SceneObject& trap, float half) {
  for (const engine::Collider* c : trap.getComponents<engine::Collider>()) {
    const engine::Bounds b = c->bounds();
    // The surface is y = 0 and both comparisons are strict: with half = 0.5, a collider from y 0.2
    // to 2 needs a dive, while one from 0.5 to 2 merely touches the band and does not.
    if (b.max().y > -half && b.min().y < half) return true;
  }
  return false;
}

}  // namespace

bool UIHoldHint::learned() const { return engine::SettingsStore::instance().getInt(learnedKey, 0) == 1; }

void UIHoldHint::onEnable() { GameManager::onChangeGameStep.add(this, &UIHoldHint::OnChangeGameStep); }

void UIHoldHint::onDisable() { GameManager::onChangeGameStep.remove(this, &UIHoldHint::OnChangeGameStep); }

void UIHoldHint::OnChangeGameStep(GameStep step) {
  inRun_ = step == GameStep::PlayGame;
  // Restarts the baseline where the swimmer stands now. A z left from the previous run could make
  // the first update span traps this run never swam past and count them as dived under.
  if (inRun_ && GameManager::instance && GameManager::instance->player)
    lastZ_ = GameManager::instance->player->transform().position().z;
  if (!inRun_ && hint) hint->setActive(false);
}

void UIHoldHint::onUpdate() {
  if (!inRun_ || !hint || !GameManager::instance || !GameManager::instance->player) return;
  const Player& player = *GameManager::instance->player;
  const engine::Transform& lane = GameManager::instance->laneRoot->transform();
  const float z = player.transform().position().z;
  const bool learnedBefore = learned();
  // A frame without forward movement crosses nothing, and a swimmer who is no longer live must not
  // earn the dive.
  if (!learnedBefore && player.live() && z > lastZ_) {
    const float half = surfaceHalfHeight(player);
    const bool held = holding(world().input());
    for (engine::Transform* child : lane.children()) {
      engine::SceneObject& o = child->sceneObject();
      if (o.isDestroyRequested() || o.getComponent<Trap>() == nullptr || !needsDive(o, half)) continue;
      const float tz = child->position().z;
      if (!held && tz > z && tz - z <= reachDistance) reached_ = true;
      // Past the trap's far side and still live: the player dived under it.
      const float farSide = tz + half + 1;
      // True on one crossing frame: for a trap at z 20 with half 0.5 the far side is 21.5, so a
      // frame from 21.3 to 21.6 stores the key and the next, starting at 21.6, no longer matches.
      if (lastZ_ < farSide && z >= farSide) {
        engine::SettingsStore::instance().setInt(learnedKey, 1);
        break;
      }
    }
  }
  lastZ_ = z;
  // learned() is read again rather than taken from learnedBefore, so the frame that stores the key
  // also hides the hint.
  const bool show = reached_ && !learned();
  if (hint->activeSelf() != show) hint->setActive(show);
  if (show && pulse) {
    const float t = world().time().unscaledTime();
    // One and a half cycles per unit of t, the scale swinging between 0.92 and 1.08.
    const float k = 1 + 0.08f * std::sin(t * 2 * 3.14159265f * 1.5f);
    pulse->setLocalScale({k, k, 1});
  }
}

PELMORA_COMPONENT(UIHoldHint, "UIHoldHint") {
  t.field("hint", &UIHoldHint::hint);
  t.field("pulse", &UIHoldHint::pulse);
  t.field("reachDistance", &UIHoldHint::reachDistance);
}

}  // namespace pelmora
