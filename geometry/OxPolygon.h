// The library's polygon outside the Ox namespace: Ox::Polygon's algorithms, plus construction from
// and inside tests on 3D points flattened onto the ground plane (x, z).
#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "geometry/Polygon.h"

namespace pelmora {

/// The library's polygon outside the Ox namespace: Ox::Polygon's overlap and inside tests, plus
/// construction from and tests on 3D points flattened onto the ground plane (x, z).
class OxPolygon {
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

  /// As Ox::Polygon's constructor from a turned rectangle.
  OxPolygon(const engine::Rect& rect, float rotate);
  /// The points in order.
  explicit OxPolygon(const std::vector<engine::Vector2>& polyPoints);
  /// Each point contributes (x, z); y is dropped.
  explicit OxPolygon(const std::vector<engine::Vector3>& polyPoints);

  /// Refills `edges` from `points`; call it after changing `points` directly.
  void BuildEdges();
  /// Mean of the vertices (not the area centroid); NaN components for a polygon without points.
  engine::Vector2 Center() const;
  /// Adds `move` to every point; the edges stay valid.
  void Move(engine::Vector2 move);
  /// Inside test for any simple polygon, as Ox::Polygon::IsIn.
  bool IsIn(engine::Vector2 point) const;
  /// The 2D test on (x, z); y is ignored.
  bool IsIn(engine::Vector3 point) const;

  /// The same operations as Ox::Polygon's, on Ox::Polygon operands.
  static bool CollisionPolygon(const Ox::Polygon& target, const Ox::Polygon& collider);
  /// Smallest and largest projection of `rotRect`'s points onto `axis`; throws
  /// engine::ArgumentOutOfRangeError for a polygon without points.
  static void ProjectRotateRect(engine::Vector2 axis, const Ox::Polygon& rotRect, float& min, float& max);

 private:
  void UpdateBoundVolume();
};

}  // namespace pelmora
