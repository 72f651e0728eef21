// Sphere collider shape and registration.
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// Builds the world sphere from the local centre and radius: radius 0.5 under scale (1, -3, 2) uses
// the largest absolute scale, 3, and becomes 1.5; scene files fill both values through the
// setters.
Shape SphereCollider::worldShape() const {
  WorldPlacement p = worldPlacement(transform(), center_);
  float s = std::max({std::fabs(p.scale.x), std::fabs(p.scale.y), std::fabs(p.scale.z)});
  return SphereShape{p.point, std::fabs(radius_) * s};
}

PELMORA_COMPONENT(SphereCollider, "SphereCollider") {
  t.base<Collider>();
  t.field("center", viaSetter(&SphereCollider::setCenter));
  t.field("radius", viaSetter(&SphereCollider::setRadius));
}

}  // namespace engine

}  // namespace pelmora
