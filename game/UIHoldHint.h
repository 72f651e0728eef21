// Teaches the dive: the first time a run comes up to a trap that a swimmer at the surface would
// hit and the player is not holding, a pulsing "HOLD" hint with a finger shows at the bottom of
// the screen. It shows in every run from then on until the player has dived under such a trap
// once, which is remembered in the settings store under its own key. Visual only: it reads the
// run, never changes it.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/GameStep.h"

namespace pelmora {

class Player;

class UIHoldHint : public engine::Component {
 public:
  /// The settings-store key that holds 1 once the player has dived under a trap.
  static inline const std::string learnedKey = "pelmora_dive_learned_01";

  /// The hint's picture (inactive while hidden).
  engine::Ref<engine::SceneObject> hint;
  /// Scaled up and down while the hint shows.
  engine::Ref<engine::Transform> pulse;
  /// How far ahead of the swimmer (along the lane) a trap is "reached".
  float reachDistance = 6;

  /// True once the player has dived under a trap (in this or an earlier session).
  bool learned() const;
  /// True when the hint is on the screen.
  bool showing() const { return hint && hint->activeSelf(); }

  void OnChangeGameStep(GameStep step);
  void onEnable() override;
  void onDisable() override;
  void onUpdate() override;

 private:
  /// The run has reached a trap that needs a dive without the player holding.
  bool reached_ = false;
  bool inRun_ = false;
  /// The swimmer's z on the last frame of this run.
  float lastZ_ = 0;
};

}  // namespace pelmora
