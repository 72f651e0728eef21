// Axis-aligned box given by centre and extents (half sizes), for culling and the broad phase.
#pragma once

#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

struct Bounds {
  Vector3 center;
  Vector3 extents;

  constexpr Bounds() = default;
  // The second argument is the full size, not the extents: a size of (2, 4, 6) is stored as
  // extents (1, 2, 3).
  constexpr Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}

  constexpr Vector3 min() const { return center - extents; }
  constexpr Vector3 max() const { return center + extents; }
  constexpr Vector3 size() const { return extents * 2.0f; }
  // Boxes that only touch count as intersecting, and a gap on a single axis is enough to make the
  // result false.
  constexpr bool intersects(const Bounds& o) const {
    Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
    return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
  }
  constexpr bool contains(Vector3 p) const {
    Vector3 a0 = min(), a1 = max();
    return p.x >= a0.x && p.x <= a1.x && p.y >= a0.y && p.y <= a1.y && p.z >= a0.z && p.z <= a1.z;
  }
  void encapsulate(Vector3 p) {
    // Both corners are taken before center changes, because min() and max() read it. On x, a box
    // from -1 to 1 grown to 3 gets centre 1 and extent 2.
    Vector3 lo = Vector3::min(min(), p), hi = Vector3::max(max(), p);
    center = (lo + hi) * 0.5f;
    extents = (hi - lo) * 0.5f;
  }
  // Passes hi - lo unhalved, since the constructor does the halving.
  static constexpr Bounds fromMinMax(Vector3 lo, Vector3 hi) { return Bounds((lo + hi) * 0.5f, hi - lo); }
};

}  // namespace engine

}  // namespace pelmora
