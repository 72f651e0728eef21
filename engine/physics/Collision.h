// What a solid contact tells each of the two objects: the other collider and body, the contact
// point and the velocity of the other relative to this one.
#pragma once

#include "engine/math/Vector3.h"
#include "engine/physics/Overlap.h"

namespace pelmora {

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;
class Transform;

struct Collision {
  /// The other object's collider.
  Collider* collider = nullptr;
  /// The body the other collider is attached to, or nullptr.
  Rigidbody* rigidbody = nullptr;
  /// This object's collider in the contact.
  Collider* thisCollider = nullptr;
  /// The other body's velocity minus this one's (a missing body counts as still).
  Vector3 relativeVelocity;
  /// Where they touch; the normal points from the other collider towards this one.
  ContactPoint contact;

  /// The other collider's scene object and transform.
  SceneObject& sceneObject() const;
  Transform& transform() const;
  int contactCount() const { return 1; }
};

}  // namespace engine

}  // namespace pelmora
