// Side views of generated lanes in one picture, for designers: one strip per level, depth
// against distance along the lane, with the water surface, the swimmer's deepest dive, lane
// segments, the goal, traps (their collider extents, one colour per template), coins and,
// when known, the path a winning schedule takes.
#pragma once

#include <memory>
#include <vector>

#include "app/LevelSolver.h"
#include "engine/render/Texture.h"

namespace app {

struct AtlasStrip {
  StageModel stage;
  /// Swimmer positions of a winning run (empty when none is known).
  std::vector<engine::Vector3> path;
  bool winnable = true;
};

struct AtlasStyle {
  float pixelsPerUnitZ = 4;
  float pixelsPerUnitY = 6;
  float top = 3.5f;       // highest y shown
  float bottom = -6.0f;   // lowest y shown
  float maxDownPos = -2;  // drawn as a dashed line
  int maxRowsPerColumn = 100;
};

/// Draws the strips, in columns of at most style.maxRowsPerColumn. Throws engine::ArgumentError
/// when there is nothing to draw or the picture would exceed the largest texture size.
std::unique_ptr<engine::Texture> drawAtlas(const std::vector<AtlasStrip>& strips,
                                           const AtlasStyle& style = {});

}  // namespace app
