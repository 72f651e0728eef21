// Polygon algorithms shared by Ox::Polygon and OxPolygon, which must agree operation for operation.
// Internal to the geometry folder: callers use the two polygon classes.
#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace pelmora {

namespace Ox::detail {

/// Corners of `rect` turned about its centre by `rotate` degrees counter-clockwise, in the order
/// (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin).
std::vector<engine::Vector2> turnedRectPoints(const engine::Rect& rect, float rotate);

/// edges[i] = points[i + 1] - points[i], the last one closing back to points[0].
void buildEdges(const std::vector<engine::Vector2>& points, std::vector<engine::Vector2>& edges);

/// Mean of the vertices; NaN components for no vertices.
engine::Vector2 vertexMean(const std::vector<engine::Vector2>& points);

void movePoints(std::vector<engine::Vector2>& points, engine::Vector2 move);

/// Crossing-number test with a half-open rule on the edges' y ranges.
bool crossingNumberContains(const std::vector<engine::Vector2>& points, engine::Vector2 point);

/// Bounding rectangle, its centre, and the distance from that centre to its upper corner; all zero
/// for no vertices.
void boundsOf(const std::vector<engine::Vector2>& points, engine::Rect& boundVolume,
              engine::Vector2& boundCenter, float& radius);

}  // namespace Ox::detail

}  // namespace pelmora
