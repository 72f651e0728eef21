// Box collider: a box of `size` around `center`, both in the object's local space, turned and
// scaled with the object.
#pragma once

#include "engine/physics/Collider.h"

namespace pelmora {

namespace engine {

class BoxCollider final : public Collider {
 public:
  Vector3 center() const { return center_; }
  void setCenter(Vector3 v) { center_ = v; }
  /// Full edge lengths; negative values count as their size.
  Vector3 size() const { return size_; }
  void setSize(Vector3 v) { size_ = v; }

  Shape worldShape() const override;

 private:
  Vector3 center_;
  Vector3 size_ = Vector3::one();
};

}  // namespace engine

}  // namespace pelmora
