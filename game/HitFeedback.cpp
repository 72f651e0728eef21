// Trap hit shake and flash.
#include "game/HitFeedback.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pelmora {

void HitFeedback::Trigger() {
  if (instance) instance->Play();
}

void HitFeedback::Play() {
  shakeLeft_ = shakeTime;
  flashLeft_ = flashTime;
  elapsed_ = 0;
  showFlash(flashAlpha);
}

void HitFeedback::onEnable() { instance = this; }

void HitFeedback::onDisable() {
  if (instance.get() == this) instance = {};
  transform().setPosition(transform().position() - applied_);
  applied_ = {};
  showFlash(0);
}

void HitFeedback::showFlash(float alpha) {
  if (!flash) return;
  engine::Color c = flash->color;
  c.a = alpha;
  flash->color = c;
  flash->sceneObject().setActive(alpha > 0);
}

void HitFeedback::onLateUpdate() {
  // Runs after the camera's follow (later on the same object), so the shake rides on top of it.
  transform().setPosition(transform().position() - applied_);
  applied_ = {};
  const float dt = world().time().deltaTime();
  if (shakeLeft_ > 0) {
    const float fade = shakeLeft_ / shakeTime;
    // Two unrelated frequencies, so the shake does not look like a swing.
    applied_ = engine::Vector3(std::cos(elapsed_ * 83.0f), std::sin(elapsed_ * 71.0f + 1.3f), 0) *
               (shakeAmplitude * fade);
    transform().setPosition(transform().position() + applied_);
    shakeLeft_ -= dt;
  }
  if (flashLeft_ > 0) {
    showFlash(flashAlpha * flashLeft_ / flashTime);
    flashLeft_ -= dt;
    if (flashLeft_ <= 0) showFlash(0);
  }
  elapsed_ += dt;
}

PELMORA_COMPONENT(HitFeedback, "HitFeedback") {
  t.field("flash", &HitFeedback::flash);
  t.field("shakeTime", &HitFeedback::shakeTime);
  t.field("shakeAmplitude", &HitFeedback::shakeAmplitude);
  t.field("flashTime", &HitFeedback::flashTime);
  t.field("flashAlpha", &HitFeedback::flashAlpha);
  t.method("Play", &HitFeedback::Play);
}

}  // namespace pelmora
