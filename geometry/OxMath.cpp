// Angle helpers in degrees, single precision.
#include "geometry/OxMath.h"

#include <cmath>

namespace pelmora {

float OxMath::GetAngle(engine::Vector3 vStart, engine::Vector3 vEnd) {
  float dx = vEnd.x - vStart.x;
  float dy = vEnd.y - vStart.y;
  return std::atan2(dy, dx) * 57.29578f;
}

}  // namespace pelmora
