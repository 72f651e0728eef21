// Polygon algorithms shared by Ox::Polygon and OxPolygon. All in single precision, in the order of
// operations the two classes have always used, so that results match to the bit.
#include "geometry/PolygonMath.h"

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace Ox::detail {

using engine::Vector2;

std::vector<Vector2> turnedRectPoints(const engine::Rect& rect, float rotate) {
  const Vector2 c = rect.center();
  const engine::Quaternion turn = engine::Quaternion::angleAxis(rotate, engine::Vector3::forward());
  const Vector2 corners[] = {{rect.xMin(), rect.yMin()},
                             {rect.xMin(), rect.yMax()},
                             {rect.xMax(), rect.yMax()},
                             {rect.xMax(), rect.yMin()}};
  std::vector<Vector2> out;
  out.reserve(4);
  for (Vector2 p : corners) {
    engine::Vector3 turned = turn * engine::Vector3(p - c);
    out.push_back(c + turned.xy());
  }
  return out;
}

void buildEdges(const std::vector<Vector2>& points, std::vector<Vector2>& edges) {
  edges.clear();
  edges.reserve(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    size_t j = i + 1 < points.size() ? i + 1 : 0;
    edges.push_back(points[j] - points[i]);
  }
}

Vector2 vertexMean(const std::vector<Vector2>& points) {
  Vector2 sum;
  for (Vector2 p : points) sum += p;
  const auto n = static_cast<float>(points.size());
  return {sum.x / n, sum.y / n};
}

void movePoints(std::vector<Vector2>& points, Vector2 move) {
  for (Vector2& p : points) p += move;
}

bool crossingNumberContains(const std::vector<Vector2>& points, Vector2 point) {
  int crossings = 0;
  const size_t n = points.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2 a = points[i];
    const Vector2 b = points[i + 1 < n ? i + 1 : 0];
    // Half-open in y, so a ray through a vertex counts it for exactly one of its two edges.
    if ((a.y > point.y) != (b.y > point.y)) {
      float t = (point.y - a.y) / (b.y - a.y);
      float x = a.x + (b.x - a.x) * t;
      if (point.x <= x) ++crossings;
    }
  }
  return crossings % 2 == 1;
}

void boundsOf(const std::vector<Vector2>& points, engine::Rect& boundVolume, Vector2& boundCenter,
              float& radius) {
  if (points.empty()) {
    boundVolume = {};
    boundCenter = {};
    radius = 0;
    return;
  }
  Vector2 lo = points[0], hi = points[0];
  for (Vector2 p : points) {
    if (p.x < lo.x) lo.x = p.x;
    if (p.x > hi.x) hi.x = p.x;
    if (p.y < lo.y) lo.y = p.y;
    if (p.y > hi.y) hi.y = p.y;
  }
  boundVolume = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
  boundCenter = boundVolume.center();
  radius = Vector2::distance(boundCenter, hi);
}

}  // namespace Ox::detail

}  // namespace pelmora
