// Two-dimensional polygon for overlap tests: separating axes for convex pairs, crossing number for
// points. OxPolygon (OxPolygon.h) is the same polygon outside the namespace, with 3D input added.
#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"

namespace pelmora {

namespace Ox {

/// A two-dimensional polygon for overlap tests: separating axes for convex pairs, crossing number
/// for points.
class Polygon {
 public:
  /// Vertices in boundary order, either winding.
  std::vector<engine::Vector2> points;
  /// edges[i] = points[(i + 1) % n] - points[i]; rebuilt only by BuildEdges.
  std::vector<engine::Vector2> edges;
  /// Bounding rectangle of the points. It, radius and boundCenter are kept up to date by
  /// BuildEdges and Move, and are zero for a polygon without points.
  engine::Rect boundVolume;
  /// Distance from boundCenter to the bounding rectangle's upper corner.
  float radius = 0;
  /// Centre of boundVolume.
  engine::Vector2 boundCenter;

  /// `rect` turned about its centre by `rotate` degrees counter-clockwise; the points are the
  /// turned (xMin, yMin), (xMin, yMax), (xMax, yMax), (xMax, yMin).
  Polygon(const engine::Rect& rect, float rotate);
  /// The points in order.
  explicit Polygon(const std::vector<engine::Vector2>& polyPoints);

  /// Refills `edges` from `points`; call it after changing `points` directly.
  void BuildEdges();
  /// Mean of the vertices (not the area centroid); NaN components for a polygon without points.
  engine::Vector2 Center() const;
  /// Adds `move` to every point; the edges stay valid.
  void Move(engine::Vector2 move);
  /// Inside test for any simple polygon. On an axis-aligned rectangle the lower and right sides
  /// count as inside, the upper and left ones as outside.
  bool IsIn(engine::Vector2 point) const;

  /// True when the two convex polygons overlap or touch. Non-convex input can give false overlaps.
  /// Throws engine::ArgumentOutOfRangeError when one has edges and the other has no points.
  static bool CollisionPolygon(const Polygon& target, const Polygon& collider);
  /// Smallest and largest projection of the points of `rotRect` onto `axis`.
  /// Throws engine::ArgumentOutOfRangeError for a polygon without points.
  static void ProjectRotateRect(engine::Vector2 axis, const Polygon& rotRect, float& min, float& max);

 private:
  void UpdateBoundVolume();
};

}  // namespace Ox

}  // namespace pelmora
