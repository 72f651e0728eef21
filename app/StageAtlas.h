// Side views of generated lanes in one picture, for designers: one strip per level, depth
// against distance along the lane, with the water surface, the swimmer's deepest dive, lane
// segments, the goal, traps (their collider extents, one colour per template), coins and,
// when known, the path a winning schedule takes.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/LevelSolver.h"
#include "engine/render/Texture.h"

namespace pelmora {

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

struct AtlasSize {
  long long width = 0, height = 0;
};

/// Size of the picture for `strips` strips whose longest lane reaches `laneLength` units. Any
/// count is computed without overflow, so an impossible range is known before any work.
AtlasSize atlasSize(std::size_t strips, float laneLength, const AtlasStyle& style = {});

/// Throws engine::ArgumentError when there is nothing to draw, or when `strips` strips with lanes
/// of `laneLength` units (0: the least any lane takes) would exceed the largest picture.
void requireAtlasFits(std::size_t strips, float laneLength, const AtlasStyle& style = {});

/// Draws the strips, in columns of at most style.maxRowsPerColumn. Throws engine::ArgumentError
/// when there is nothing to draw or the picture would exceed the largest texture size.
std::unique_ptr<engine::Texture> drawAtlas(const std::vector<AtlasStrip>& strips,
                                           const AtlasStyle& style = {});

/// Reports progress of atlasOfLevels: what is being done ("solving"), items done and in all.
using AtlasProgress = std::function<void(const char* stage, int done, int total)>;

/// The atlas of levels first..last as the game generates them, with each winning path unless
/// `paths` is false. The cheap checks come first: the level count alone is checked against the
/// picture's limit before anything is generated, and the generated lanes before any is solved.
/// Throws engine::ArgumentError, as requireAtlasFits, when the range cannot fit one picture.
std::unique_ptr<engine::Texture> atlasOfLevels(class LevelLab& lab, int first, int last, bool paths,
                                               const AtlasProgress& progress = {});

}  // namespace app

}  // namespace pelmora
