// Angle helpers in degrees, single precision.
#pragma once

#include "engine/math/Vector3.h"

namespace pelmora {

/// Angle helpers, in degrees and single precision.
class OxMath {
 public:
  /// Direction from vStart to vEnd in the x-y plane (z ignored), in degrees: 0 along +x, 90 along
  /// +y, within [-180, 180]. Equal points give 0.
  static float GetAngle(engine::Vector3 vStart, engine::Vector3 vEnd);
};

}  // namespace pelmora
