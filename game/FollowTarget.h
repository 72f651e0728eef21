// Keeps its object at a fixed offset from a target on the chosen axes, after all per-frame
// movement: the main camera follows the swimmer along the lane, the surface wave follows it
// over the water while staying at the surface.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"
#include "engine/math/Vector3.h"

namespace pelmora {

class FollowTarget : public engine::Component {
 public:
  engine::Ref<engine::Transform> target;
  /// Added to the target's position on the followed axes.
  engine::Vector3 offset;
  /// Axes not followed keep the object's own value.
  bool followX = true;
  bool followY = true;
  bool followZ = true;

  /// Moves to the target now (also done after every frame's movement).
  void Follow();

  void onStart() override { Follow(); }
  void onLateUpdate() override { Follow(); }
};

}  // namespace pelmora
