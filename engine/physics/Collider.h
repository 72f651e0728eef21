// Base of the 3D colliders: a trigger flag, the enabled switch every component has, and the
// world-space shape the physics step tests. A collider joins the world's PhysicsWorld while it
// is enabled on an active object and leaves it (ending its contacts) otherwise.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/GappedList.h"
#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/physics/Shape.h"

namespace pelmora {

namespace engine {

class Rigidbody;

/// A point of an object's local space carried to world space, with the object's world rotation
/// and scale (the product of the local scales up the hierarchy).
struct WorldPlacement {
  Vector3 point;
  Quaternion rotation;
  Vector3 scale;
};
WorldPlacement worldPlacement(const Transform& transform, Vector3 localPoint);

class Collider : public Component {
 public:
  Collider() = default;
  /// Copies the settings; the copy joins the physics world on its own when enabled.
  Collider(const Collider& other) : Component(other), isTrigger_(other.isTrigger_) {}

  /// A trigger reports overlaps (onTriggerEnter) instead of collisions (onCollisionEnter).
  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool value) { isTrigger_ = value; }

  /// The nearest live Rigidbody on this object or its ancestors, or nullptr.
  Rigidbody* attachedRigidbody() const;
  /// World-space bounding box of the collider as it is placed now.
  Bounds bounds() const { return boundsOf(worldShape()); }
  /// The collider in world space, from its settings and its transform now.
  virtual Shape worldShape() const = 0;

  void onEnable() override;
  void onDisable() override;

 private:
  friend class PhysicsWorld;
  bool isTrigger_ = false;
  int physicsIndex_ = -1;            // entry in the PhysicsWorld while registered
  std::size_t joinAt_ = kNotInList;  // place among the colliders waiting to join the tracker
};

}  // namespace engine

}  // namespace pelmora
