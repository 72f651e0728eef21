// Line against circle seen from above: touching counts, the line is infinite, heights never matter.
#include "geometry/OxCollisionHelper.h"

#include <gtest/gtest.h>

#include <limits>

using namespace pelmora;

namespace {

using engine::Vector3;

// Puts each row through the x-z line test twice, first as written and then with new heights,
// expecting the same answer. The two points serve only to give the line its position and
// direction, so a pair that coincides seen from above defines no line and meets nothing.
struct LineCase {
  const char* name;
  Vector3 pos;
  float radius;
  Vector3 p1, p2;
  bool meets;
};

TEST(OxCollisionHelper, FindLineCircleIntersections) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The row with both points beyond the circle lies on x = z, which runs back through the centre.
  // The coinciding pair misses even though it sits at the centre of a circle of radius 100.
  const LineCase cases[] = {
      {"through the centre", {0, 0, 0}, 1, {-5, 0, 0}, {5, 0, 0}, true},
      {"tangent", {0, 0, 0}, 1, {-5, 0, 1}, {5, 0, 1}, true},
      {"passing by", {0, 0, 0}, 1, {-5, 0, 2}, {5, 0, 2}, false},
      {"both points beyond the circle on one side", {0, 0, 0}, 1, {10, 0, 10}, {20, 0, 20}, true},
      {"segment ends inside the circle", {3, 0, 3}, 2, {3, 0, 3}, {3.5f, 0, 3}, true},
      {"off-centre circle missed", {3, 0, -4}, 1, {0, 0, 0}, {0, 0, 1}, false},
      {"points coincide from above", {1, 0, 3}, 100, {1, 0, 3}, {1, 7, 3}, false},
      {"points identical", {0, 0, 0}, 1, {0, 0, 0}, {0, 0, 0}, false},
      {"NaN coordinate", {0, 0, 0}, 1, {nan, 0, 0}, {1, 0, 0}, false},
      {"zero radius on the line", {2, 0, 0}, 0, {0, 0, 0}, {1, 0, 0}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(OxCollisionHelper::FindLineCircleIntersections(c.pos, c.radius, c.p1, c.p2), c.meets) << c.name;
    // Heights of every point are ignored.
    Vector3 pos = c.pos, p1 = c.p1, p2 = c.p2;
    pos.y = 40, p1.y = -3, p2.y = 1e5f;
    EXPECT_EQ(OxCollisionHelper::FindLineCircleIntersections(pos, c.radius, p1, p2), c.meets)
        << c.name << " (heights changed)";
  }
}

}  // namespace
