// Capsule collider shape and registration.
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/ReflectionJson.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// Turns the capsule settings into a world-space segment with a radius, and registers them for
// loading. The axis check here keeps direction_ in 0..2, which worldShape relies on when it
// indexes vectors with it.
void CapsuleCollider::setDirection(int axis) {
  if (axis < 0 || axis > 2) {
    throw ArgumentOutOfRangeError("Capsule direction must be 0 (x), 1 (y) or 2 (z), not " +
                                  std::to_string(axis));
  }
  direction_ = axis;
}

Shape CapsuleCollider::worldShape() const {
  WorldPlacement p = worldPlacement(transform(), center_);
  int d = direction_;
  float along = std::fabs(p.scale[d]);
  // The remainder picks the other two axes (z and x for d = 1); the larger scale wins, since the
  // cross-section stays round.
  float across = std::max(std::fabs(p.scale[(d + 1) % 3]), std::fabs(p.scale[(d + 2) % 3]));
  float r = std::fabs(radius_) * across;
  // A length of at least 2r keeps the half segment below from turning negative; at exactly 2r both
  // ends meet in a sphere.
  float h = std::max(std::fabs(height_) * along, 2.0f * r);
  Vector3 axis;
  axis[d] = 1.0f;
  Vector3 half = (p.rotation * axis) * (h * 0.5f - r);
  return CapsuleShape{p.point - half, p.point + half, r};
}

PELMORA_COMPONENT(CapsuleCollider, "CapsuleCollider") {
  t.base<Collider>();
  t.field("center", viaSetter(&CapsuleCollider::setCenter));
  t.field("radius", viaSetter(&CapsuleCollider::setRadius));
  t.field("height", viaSetter(&CapsuleCollider::setHeight));
  t.field("direction", [](CapsuleCollider& c, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number_integer() || j.get<long long>() < 0 || j.get<long long>() > 2) {
      ctx.fail("capsule direction must be 0 (x), 1 (y) or 2 (z)");
    }
    c.setDirection(j.get<int>());
  });
}

}  // namespace engine

}  // namespace pelmora
