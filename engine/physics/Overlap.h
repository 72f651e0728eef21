// Exact overlap tests between any two shapes, and the contact (point, normal, depth) of a solid
// pair. Touching counts as overlapping: shapes are closed sets.
#pragma once

#include <optional>

#include "engine/physics/Shape.h"

namespace pelmora {

namespace engine {

/// Where two overlapping shapes meet. `normal` is a unit vector pointing from the first shape
/// towards the second; `separation` is minus the penetration depth (0 when just touching).
/// For sphere and capsule pairs the point lies midway between the two surfaces; for pairs with a
/// box it lies on the box surface (box-box: an estimate near the contact region).
struct ContactPoint {
  Vector3 point;
  Vector3 normal;
  float separation = 0;
};

/// True when the two shapes share at least one point.
bool overlaps(const Shape& a, const Shape& b);

/// The contact of two overlapping shapes, or empty when they do not overlap.
std::optional<ContactPoint> findContact(const Shape& a, const Shape& b);

/// Closest points between segments p1-q1 and p2-q2, as parameters in [0, 1] along each.
void closestSegmentParameters(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t);

}  // namespace engine

}  // namespace pelmora
