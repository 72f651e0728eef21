// What a trap hit looks like: a short shake of the camera it sits on and a red flash over the
// screen, both starting in the frame of the contact and gone within half a second. Visual only:
// the camera's shake is taken off again before anything else reads its place the next frame.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector3.h"
#include "engine/ui/Graphic.h"

namespace pelmora {

class HitFeedback : public engine::Component {
 public:
  /// The scene's hit feedback while one is enabled; one per thread (one world per thread).
  static inline thread_local engine::Ref<HitFeedback> instance;

  /// Full-screen image flashed red; missing: no flash.
  engine::Ref<engine::Image> flash;
  /// Seconds the shake lasts, and its largest offset in world units.
  float shakeTime = 0.35f;
  float shakeAmplitude = 0.25f;
  /// Seconds the flash fades over, and its alpha at the hit.
  float flashTime = 0.4f;
  float flashAlpha = 0.45f;

  /// Starts the shake and the flash on the scene's hit feedback, if any.
  static void Trigger();
  /// Starts them on this one.
  void Play();

  /// The offset the shake puts on the camera now (zero when still).
  engine::Vector3 shakeOffset() const { return applied_; }

  void onEnable() override;
  void onDisable() override;
  void onLateUpdate() override;

 private:
  void showFlash(float alpha);

  float shakeLeft_ = 0;
  float flashLeft_ = 0;
  float elapsed_ = 0;
  engine::Vector3 applied_;
};

}  // namespace pelmora
