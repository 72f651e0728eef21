// Backend-independent helpers of the drawing interface.
#include "engine/render/Renderer.h"

#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

Matrix4x4 makeViewMatrix(Vector3 position, Quaternion rotation) {
  // Inverse of the camera's rigid transform, then z mirrored: the engine's camera looks along +z
  // in a left-handed world, GL-style projections expect view space looking along -z.
  Matrix4x4 r = Matrix4x4::rotate(rotation.normalized()).transpose();
  Vector3 t = r.multiplyVector(position) * -1.0f;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  for (int c = 0; c < 4; ++c) r(2, c) = -r(2, c);
  return r;
}

void checkTargetSize(const char* what, int width, int height, int maxSide) {
  if (width <= maxSide && height <= maxSide) return;
  const std::string max = std::to_string(maxSide);
  throw ArgumentError(std::string(what) + " " + std::to_string(width) + "x" + std::to_string(height) +
                      " is larger than this GPU can render into (" + max + "x" + max + " at most)");
}

}  // namespace engine

}  // namespace pelmora
