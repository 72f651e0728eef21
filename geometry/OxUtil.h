// Turning a transform to face something on the ground plane only (no tilt up or down).
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace pelmora {

/// Turning a transform to face something on the ground plane only, with no tilt up or down.
class OxUtil {
 public:
  OxUtil() = delete;

  /// Faces `target`'s world position about the vertical axis only.
  static void LookAtY(engine::Transform& tr, const engine::Transform& target);
  /// Faces the world point `pos` about the vertical axis only.
  static void LookAtY(engine::Transform& tr, engine::Vector3 pos);
};

}  // namespace pelmora
