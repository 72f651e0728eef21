// Box collider shape and registration.
#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// Builds the world-space box from the local settings and registers them as loadable fields.
// Absolute values are taken after scaling, so size (2, 2, 2) under scale (1, -3, 1) gives half
// extents (1, 3, 1).
Shape BoxCollider::worldShape() const {
  WorldPlacement p = worldPlacement(transform(), center_);
  Vector3 half = Vector3::scale(size_, p.scale) * 0.5f;
  return BoxShape{p.point, {std::fabs(half.x), std::fabs(half.y), std::fabs(half.z)}, p.rotation};
}

PELMORA_COMPONENT(BoxCollider, "BoxCollider") {
  t.base<Collider>();
  t.field("center", viaSetter(&BoxCollider::setCenter));
  t.field("size", viaSetter(&BoxCollider::setSize));
}

}  // namespace engine

}  // namespace pelmora
