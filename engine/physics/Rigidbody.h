// A physics body: the colliders on its object and below move with it, and it lets them report
// contacts with static scenery. Each physics step a body that is not kinematic gains gravity
// (when used) and moves its object by velocity × dt; there is no collision response.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

class Rigidbody final : public Component {
 public:
  Rigidbody() = default;
  /// Copies the settings; the copy joins the physics world on its own when enabled.
  Rigidbody(const Rigidbody& o)
      : Component(o), velocity_(o.velocity_), useGravity_(o.useGravity_), isKinematic_(o.isKinematic_) {}

  /// World-space velocity in units per second.
  Vector3 velocity() const { return velocity_; }
  void setVelocity(Vector3 v) { velocity_ = v; }
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool value) { useGravity_ = value; }
  /// A kinematic body is moved only by its transform (animation, scripts), never by the step.
  bool isKinematic() const { return isKinematic_; }
  void setIsKinematic(bool value) { isKinematic_ = value; }

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  Vector3 velocity_;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  int physicsIndex_ = -1;
};

}  // namespace engine

}  // namespace pelmora
