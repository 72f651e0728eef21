// Line against circle on the ground plane (x-z, seen from above), for cheap proximity checks.
#pragma once

#include "engine/math/Vector3.h"

namespace pelmora {

/// Line-against-circle tests on the ground plane (x-z, seen from above), for cheap proximity checks.
class OxCollisionHelper {
 public:
  /// True when the infinite line through point1 and point2 meets or touches the circle of `radius`
  /// around `pos`; heights (y) are ignored. Coinciding points (seen from above) meet nothing.
  static bool FindLineCircleIntersections(engine::Vector3 pos, float radius, engine::Vector3 point1,
                                          engine::Vector3 point2);
};

}  // namespace pelmora
