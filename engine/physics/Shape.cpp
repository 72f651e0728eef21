// Shape helpers: box axes, bounds and validity.
#include "engine/physics/Shape.h"

#include <cmath>

namespace pelmora {

namespace engine {

namespace {

// Turns each shape alternative into plain geometry: a box's rotation into unit axes, a shape into
// its axis-aligned bounds, and a shape into a yes or no on whether its numbers are usable. Both
// variant functions test for the box, then the sphere, and take the capsule as what remains, so a
// fourth alternative would make std::get throw.
bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool finiteSize(float s) { return std::isfinite(s) && s >= 0.0f; }

}  // namespace

BoxAxes boxAxes(const BoxShape& box) {
  Quaternion q = box.rotation.normalized();
  return {{q * Vector3::right(), q * Vector3::up(), q * Vector3::forward()}};
}

Bounds boundsOf(const Shape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    BoxAxes ax = boxAxes(*box);
    Vector3 e;
    for (int i = 0; i < 3; ++i) {
      // Each world axis sums the reach of the three half sizes; absolute values make an axis's
      // sign irrelevant. Half extents (2, 1, 1) turned 90 degrees about z give e = (1, 2, 1).
      e[i] = std::fabs(ax.axis[0][i]) * box->halfExtents.x + std::fabs(ax.axis[1][i]) * box->halfExtents.y +
             std::fabs(ax.axis[2][i]) * box->halfExtents.z;
    }
    return Bounds::fromMinMax(box->center - e, box->center + e);
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    Vector3 r{sphere->radius, sphere->radius, sphere->radius};
    return Bounds::fromMinMax(sphere->center - r, sphere->center + r);
  }
  const auto& capsule = std::get<CapsuleShape>(shape);
  Vector3 r{capsule.radius, capsule.radius, capsule.radius};
  return Bounds::fromMinMax(Vector3::min(capsule.a, capsule.b) - r, Vector3::max(capsule.a, capsule.b) + r);
}

bool isValid(const Shape& shape) {
  if (const auto* box = std::get_if<BoxShape>(&shape)) {
    const Quaternion& q = box->rotation;
    // boxAxes normalizes this quaternion, so it needs a direction: all zeros fail, as do
    // components so small that their squares underflow to zero.
    bool rotationOk = std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w) &&
                      (q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w) > 0.0f;
    return finite(box->center) && finiteSize(box->halfExtents.x) && finiteSize(box->halfExtents.y) &&
           finiteSize(box->halfExtents.z) && rotationOk;
  }
  if (const auto* sphere = std::get_if<SphereShape>(&shape)) {
    return finite(sphere->center) && finiteSize(sphere->radius);
  }
  const auto& capsule = std::get<CapsuleShape>(shape);
  return finite(capsule.a) && finite(capsule.b) && finiteSize(capsule.radius);
}

}  // namespace engine

}  // namespace pelmora
