// The three solid shapes contact detection works with, in world space: an oriented box, a sphere
// and a capsule (a segment swept by a radius). Colliders turn their local settings and their
// transform into one of these every step.
#pragma once

#include <variant>

#include "engine/math/Bounds.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

/// Oriented box: centre, half sizes along its own axes, and the rotation of those axes.
struct BoxShape {
  Vector3 center{};
  Vector3 halfExtents{0.5f, 0.5f, 0.5f};
  Quaternion rotation{};
};

struct SphereShape {
  Vector3 center{};
  float radius = 0.5f;
};

/// Every point within `radius` of the segment from `a` to `b`; a == b makes it a sphere.
struct CapsuleShape {
  Vector3 a{};
  Vector3 b{};
  float radius = 0.5f;
};

using Shape = std::variant<BoxShape, SphereShape, CapsuleShape>;

/// The box's three unit axes (its local x, y, z in world space).
struct BoxAxes {
  Vector3 axis[3];
};
BoxAxes boxAxes(const BoxShape& box);

/// Smallest axis-aligned box around the shape.
Bounds boundsOf(const Shape& shape);

/// True when every coordinate and size is finite and no size is negative.
bool isValid(const Shape& shape);

}  // namespace engine

}  // namespace pelmora
