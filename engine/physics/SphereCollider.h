// Sphere collider: a ball of `radius` around `center` in the object's local space; the radius
// grows with the largest of the object's world scale components.
#pragma once

#include "engine/physics/Collider.h"

namespace pelmora {

namespace engine {

class SphereCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 v) { center_ = v; }
  float radius() const { return radius_; }
  void setRadius(float r) { radius_ = r; }

  Shape worldShape() const override;

 private:
  Vector3 center_;
  float radius_ = 0.5f;
};

}  // namespace engine

}  // namespace pelmora
