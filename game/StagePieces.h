// The small components that give the stage templates their type: Tile for lane and goal
// segments (with the segment's length along the lane), Trap for obstacles, Cash for coins, and
// FloorRotator, which only carries a setting. Traps and coins are recognised in play by their
// physics layers ("Trap", "Cash"), segments by their Tile.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

namespace pelmora {

class Tile : public engine::Component {
 public:
  /// The segment's length along the lane (z).
  float size = 50;
};

// Its before-first-frame and per-frame steps are empty, so it overrides neither: the frame loop
// skips components whose hooks are not overridden, and a lane holds many traps.
class Trap : public engine::Component {};

class Cash : public engine::Component {};

class FloorRotator : public engine::Component {
 public:
  engine::Vector3 rot;
};

}  // namespace pelmora
