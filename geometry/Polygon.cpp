// Ox::Polygon: the shared polygon algorithms plus the separating-axis test.
#include "geometry/Polygon.h"

#include <algorithm>

#include "engine/base/Errors.h"
#include "geometry/PolygonMath.h"

namespace pelmora {

namespace Ox {

using engine::Vector2;

Polygon::Polygon(const engine::Rect& rect, float rotate) : points(detail::turnedRectPoints(rect, rotate)) {
  BuildEdges();
}

Polygon::Polygon(const std::vector<Vector2>& polyPoints) : points(polyPoints) { BuildEdges(); }

void Polygon::BuildEdges() {
  detail::buildEdges(points, edges);
  UpdateBoundVolume();
}

Vector2 Polygon::Center() const { return detail::vertexMean(points); }

void Polygon::Move(Vector2 move) {
  detail::movePoints(points, move);
  UpdateBoundVolume();
}

bool Polygon::IsIn(Vector2 point) const { return detail::crossingNumberContains(points, point); }

void Polygon::UpdateBoundVolume() { detail::boundsOf(points, boundVolume, boundCenter, radius); }

void Polygon::ProjectRotateRect(Vector2 axis, const Polygon& rotRect, float& min, float& max) {
  if (rotRect.points.empty()) {
    throw engine::ArgumentOutOfRangeError("ProjectRotateRect: the polygon has no points to project");
  }
  // Kept in locals: through the references every step would wait on a store and a reload.
  float lo = Vector2::dot(axis, rotRect.points[0]);
  float hi = lo;
  for (Vector2 p : rotRect.points) {
    float d = Vector2::dot(p, axis);
    // Same as "if (d < lo) lo = d; else if (d > hi) hi = d;" (NaN included), without
    // data-dependent branches.
    lo = std::min(lo, d);
    hi = std::max(hi, d);
  }
  min = lo;
  max = hi;
}

namespace {

// True when the axis perpendicular to `edge` separates the two polygons.
bool separatesAlong(Vector2 edge, const Polygon& target, const Polygon& collider) {
  Vector2 axis{-edge.y, edge.x};
  float length = axis.magnitude();
  // A degenerate edge gives the zero axis, on which everything projects to 0 and nothing separates.
  axis = length > 0.00001f ? Vector2{axis.x / length, axis.y / length} : Vector2{};
  float minA, maxA, minB, maxB;
  Polygon::ProjectRotateRect(axis, target, minA, maxA);
  Polygon::ProjectRotateRect(axis, collider, minB, maxB);
  float gap = minA < minB ? minB - maxA : minA - maxB;
  return gap > 0;  // touching (a gap of 0) still collides
}

}  // namespace

bool Polygon::CollisionPolygon(const Polygon& target, const Polygon& collider) {
  for (Vector2 e : target.edges) {
    if (separatesAlong(e, target, collider)) return false;
  }
  for (Vector2 e : collider.edges) {
    if (separatesAlong(e, target, collider)) return false;
  }
  return true;
}

}  // namespace Ox

}  // namespace pelmora
