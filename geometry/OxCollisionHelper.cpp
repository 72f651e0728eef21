// Line against circle by the sign of the discriminant of the line's quadratic in the x-z plane.
#include "geometry/OxCollisionHelper.h"

#include <limits>

namespace pelmora {

bool OxCollisionHelper::FindLineCircleIntersections(engine::Vector3 pos, float radius, engine::Vector3 point1,
                                                    engine::Vector3 point2) {
  float dx = point2.x - point1.x;
  float dz = point2.z - point1.z;
  float A = dz * dz + dx * dx;
  // Written so that a NaN coordinate, too, reads as "no line".
  if (!(A > std::numeric_limits<float>::denorm_min())) return false;
  float fx = point1.x - pos.x;
  float fz = point1.z - pos.z;
  float B = 2 * (fz * dz + fx * dx);
  float C = fz * fz + fx * fx - radius * radius;
  return C * (-4 * A) + B * B >= 0;
}

}  // namespace pelmora
