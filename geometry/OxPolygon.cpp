// OxPolygon: the shared polygon algorithms, with 3D input flattened onto the ground plane.
#include "geometry/OxPolygon.h"

#include "geometry/PolygonMath.h"

namespace pelmora {

using engine::Vector2;

// Builds a polygon from a turned rectangle, 2D points or 3D points and derives its edges and
// bounds from the vertices. Every constructor fills points first and then calls BuildEdges, which
// ends by updating the bounds. The geometry itself is left to the shared Ox::detail functions.
OxPolygon::OxPolygon(const engine::Rect& rect, float rotate)
    : points(Ox::detail::turnedRectPoints(rect, rotate)) {
  BuildEdges();
}

OxPolygon::OxPolygon(const std::vector<Vector2>& polyPoints) : points(polyPoints) { BuildEdges(); }

OxPolygon::OxPolygon(const std::vector<engine::Vector3>& polyPoints) {
  points.reserve(polyPoints.size());
  // Height is dropped and z becomes the 2D y, so (3, 7, 5) is stored as (3, 5). The 3D IsIn maps
  // its point the same way; the two must stay alike.
  for (const engine::Vector3& p : polyPoints) points.emplace_back(p.x, p.z);
  BuildEdges();
}

void OxPolygon::BuildEdges() {
  Ox::detail::buildEdges(points, edges);
  UpdateBoundVolume();
}

Vector2 OxPolygon::Center() const { return Ox::detail::vertexMean(points); }

void OxPolygon::Move(Vector2 move) {
  Ox::detail::movePoints(points, move);
  // The bounds follow the new positions; shifting all vertices by one vector leaves the
  // differences between them unchanged.
  UpdateBoundVolume();
}

bool OxPolygon::IsIn(Vector2 point) const { return Ox::detail::crossingNumberContains(points, point); }

bool OxPolygon::IsIn(engine::Vector3 point) const { return IsIn(Vector2{point.x, point.z}); }

bool OxPolygon::CollisionPolygon(const Ox::Polygon& target, const Ox::Polygon& collider) {
  return Ox::Polygon::CollisionPolygon(target, collider);
}

void OxPolygon::ProjectRotateRect(Vector2 axis, const Ox::Polygon& rotRect, float& min, float& max) {
  Ox::Polygon::ProjectRotateRect(axis, rotRect, min, max);
}

// Reads points as they are now, so it must run after any change to them.
void OxPolygon::UpdateBoundVolume() { Ox::detail::boundsOf(points, boundVolume, boundCenter, radius); }

}  // namespace pelmora
