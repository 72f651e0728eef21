// The library's polygon outside the Ox namespace: Ox::Polygon's algorithms, plus construction from
// and inside tests on 3D points flattened onto the ground plane (x, z).
#pragma once

#include <vector>

#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "geometry/Polygon.h"

class OxPolygon {
 public:
  std::vector<engine::Vector2> points;
  std::vector<engine::Vector2> edges;
  engine::Rect boundVolume;
  float radius = 0;
  engine::Vector2 boundCenter;

  /// As Ox::Polygon's constructor from a turned rectangle.
  OxPolygon(const engine::Rect& rect, float rotate);
  explicit OxPolygon(const std::vector<engine::Vector2>& polyPoints);
  /// Each point contributes (x, z); y is dropped.
  explicit OxPolygon(const std::vector<engine::Vector3>& polyPoints);

  void BuildEdges();
  engine::Vector2 Center() const;
  void Move(engine::Vector2 move);
  bool IsIn(engine::Vector2 point) const;
  /// The 2D test on (x, z); y is ignored.
  bool IsIn(engine::Vector3 point) const;

  /// The same operations as Ox::Polygon's, on Ox::Polygon operands.
  static bool CollisionPolygon(const Ox::Polygon& target, const Ox::Polygon& collider);
  static void ProjectRotateRect(engine::Vector2 axis, const Ox::Polygon& rotRect, float& min, float& max);

 private:
  void UpdateBoundVolume();
};
