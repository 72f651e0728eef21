// The small components that give the stage templates their type: Tile for lane and goal
// segments (with the segment's length along the lane), Trap for obstacles, Cash for coins, and
// FloorRotator, which only carries a setting. Traps and coins are recognised in play by their
// physics layers ("Trap", "Cash"), segments by their Tile.
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Vector3.h"

class Tile : public engine::Component {
 public:
  /// The segment's length along the lane (z).
  float size = 50;
};

class Trap : public engine::Component {
 public:
  void onStart() override {}
  void onUpdate() override {}
};

class Cash : public engine::Component {};

class FloorRotator : public engine::Component {
 public:
  engine::Vector3 rot;
};
