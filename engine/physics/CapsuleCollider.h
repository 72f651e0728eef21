// Capsule collider: a cylinder with round caps, `height` long end to end (never shorter than its
// diameter) along the local axis `direction` (0 = x, 1 = y, 2 = z), around `center`.
#pragma once

#include "engine/physics/Collider.h"

namespace pelmora {

namespace engine {

class CapsuleCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 v) { center_ = v; }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }
  float height() const { return height_; }
  void setHeight(float h) { height_ = h; }
  int direction() const { return direction_; }
  /// Throws ArgumentOutOfRangeError unless 0, 1 or 2.
  void setDirection(int axis);

  Shape worldShape() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int direction_ = 1;
};

}  // namespace engine

}  // namespace pelmora
