// Demo launcher: fires one physics projectile at a time from its own position along world +z,
// trying every `time` seconds from 1 s after its first frame; an attempt while the last
// projectile is still alive, or while the launcher is inactive, does nothing.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/physics/Rigidbody.h"

namespace pelmora {

/// A demo launcher: fires one physics projectile at a time along world +z, every `time` seconds.
class Launcher final : public engine::Component {
 public:
  Launcher() = default;
  /// Copies the settings; the copy has no projectile of its own in flight yet.
  Launcher(const Launcher& o) : Component(o), prefab(o.prefab), time(o.time), Speed(o.Speed) {}

  /// The projectile template, given by its physics body.
  engine::Ref<engine::Rigidbody> prefab;
  /// Seconds between launch attempts.
  float time = 1.5f;
  /// Launch speed, units per second.
  float Speed = 5;

  /// One launch attempt; invoked by name ("Launch").
  void Launch();
  /// The projectile in flight; missing before the first launch and once it is destroyed.
  engine::Rigidbody* projectile() const { return rb.get(); }

  void onStart() override;

 private:
  engine::Ref<engine::Rigidbody> rb;
};

}  // namespace pelmora
