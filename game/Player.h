// The swimmer. While a run is live it moves forward on its own, dives while the pointer (or
// Space) is held, rises to the surface when released, and tints the water by its depth. Trigger
// contacts end the run or collect a coin: a segment (in practice the goal) starts the win
// sequence, an object on the "Trap" layer the fail sequence, one on the "Cash" layer is
// collected. Both sequences set the step when they end.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Color.h"
#include "engine/render/MeshRenderer.h"
#include "game/SwimmerMotion.h"

namespace pelmora {

class Player : public engine::Component {
 public:
  /// States "idle", "start", "dash", "win", "damage"; bool parameter "dive".
  engine::Ref<engine::Animator> animator;
  /// Forward speed at or under the surface, units per second.
  float moveSpeed = 5;
  /// Vertical speed for diving, rising and falling in.
  float downSpeed = 4;
  /// The deepest y the swimmer reaches.
  float maxDownPos = -2;
  /// Forward speed while above the surface.
  float startMoveSpeed = 20;
  engine::Ref<engine::SceneObject> waveEffect;
  std::vector<engine::Ref<engine::SceneObject>> winEffects;
  /// The water; its material's "_Color" carries the water colour.
  engine::Ref<engine::MeshRenderer> waterRenderer;
  /// Water colour while waiting; its alpha is also the surface term of the tint.
  engine::Color color1{0, 0, 0, 0};
  /// Water colour during a run; its alpha is recomputed every live frame.
  engine::Color color2{0, 0, 0, 0};
  /// Only its alpha is used: the tint's term at maxDownPos.
  engine::Color color3{0, 0, 0, 0};

  /// Back to the start, idle; the finished run's win or fail sequences stop.
  void Setup();
  /// The run becomes live.
  void StartGame();
  /// Recomputes the water colour from the current height and applies it.
  void UpdateWaterAlpha();
  engine::Coroutine DoWin();
  engine::Coroutine DoFail();

  /// The motion rule with this swimmer's speeds and depth.
  SwimmerMotion motion() const;

  /// Whether the run is live (forward motion and input apply).
  bool live() const { return isLive; }
  /// Frames the live run has moved since it started (a paused frame does not count).
  int runFrame() const { return runFrames; }

  void onCreate() override;
  void onUpdate() override;
  void onTriggerEnter(engine::Collider& other) override;

 private:
  bool isLive = false;
  int runFrames = 0;
  /// The dive input on the last live frame (a dive sound plays when it goes down).
  bool wasHeld = false;
  float waterAlpha = 0;
  // The layers of what the swimmer touches, looked up once: contacts compare numbers.
  int trapLayer = -1, cashLayer = -1;
  static inline const std::string waterColorProperty = "_Color";
};

}  // namespace pelmora
