// Both polygon classes must give the same answers, so the shared behaviour runs against each.
#include "geometry/Polygon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/Errors.h"
#include "geometry/OxPolygon.h"

using namespace pelmora;

namespace {

using engine::Rect;
using engine::Vector2;

// Runs one set of construction, containment and movement tests on both polygon classes, then
// checks the separating-axis collision and projection functions, and last the constructor of
// OxPolygon that takes 3D points. The edges are stored apart from the public point list and
// derived from it, so code that changes the points directly must call BuildEdges afterwards. Move
// needs no rebuild, since shifting all points equally leaves their differences alone.
template <typename P>
class PolygonShared : public ::testing::Test {};
using PolygonTypes = ::testing::Types<Ox::Polygon, OxPolygon>;
// Each test body is compiled once per class through TypeParam, so both classes must keep the same
// constructors and member names.
TYPED_TEST_SUITE(PolygonShared, PolygonTypes);

std::vector<Vector2> unitSquare() { return {{0, 0}, {0, 1}, {1, 1}, {1, 0}}; }

void expectPointsNear(const std::vector<Vector2>& got, const std::vector<Vector2>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].x, want[i].x, 1e-6f) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, 1e-6f) << "point " << i;
  }
}

TYPED_TEST(PolygonShared, TurnedRectangleKeepsCornerOrder) {
  TypeParam straight(Rect(0, 0, 2, 1), 0);
  EXPECT_EQ(straight.points, (std::vector<Vector2>{{0, 0}, {0, 1}, {2, 1}, {2, 0}}));
  // The turn is counter-clockwise about the rectangle's centre, here (1, 0.5). Corner (0, 0) has
  // offset (-1, -0.5), which turns to (0.5, -1) and lands at (1.5, -0.5).
  TypeParam turned(Rect(0, 0, 2, 1), 90);
  expectPointsNear(turned.points, {{1.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 1.5f}, {1.5f, 1.5f}});
  TypeParam eighth(Rect(-1, -1, 2, 2), 45);
  const float r = std::sqrt(2.0f);
  expectPointsNear(eighth.points, {{0, -r}, {-r, 0}, {0, r}, {r, 0}});
}

TYPED_TEST(PolygonShared, EdgesCloseTheBoundary) {
  TypeParam tri(std::vector<Vector2>{{0, 0}, {4, 0}, {0, 3}});
  // Edge i runs from point i to the next one, and the last edge returns to the first point: (0, 0)
  // - (0, 3) = (0, -3).
  EXPECT_EQ(tri.edges, (std::vector<Vector2>{{4, 0}, {-4, 3}, {0, -3}}));
  tri.points.push_back({-1, 1});
  // Without this call the edges would still describe the triangle; the old closing edge (0, -3)
  // gives way to (-1, -2) and (1, -1).
  tri.BuildEdges();
  EXPECT_EQ(tri.edges, (std::vector<Vector2>{{4, 0}, {-4, 3}, {-1, -2}, {1, -1}}));
}

TYPED_TEST(PolygonShared, IsInUsesHalfOpenSides) {
  TypeParam square(unitSquare());
  struct Case {
    Vector2 p;
    bool inside;
  };
  // For this square the right and bottom sides count as inside and the left and top sides do not,
  // so of the four corners only (1, 0) is in.
  const Case cases[] = {
      {{0.5f, 0.5f}, true},   {{1, 0.5f}, true},      {{0.5f, 0}, true}, {{1, 0}, true},
      {{0, 0.5f}, false},     {{0.5f, 1}, false},     {{0, 0}, false},   {{1.5f, 0.5f}, false},
      {{-0.5f, 0.5f}, false}, {{0.5f, -0.1f}, false}, {{1, 1}, false},
  };
  for (const auto& c : cases) EXPECT_EQ(square.IsIn(c.p), c.inside) << c.p.x << ", " << c.p.y;
}

TYPED_TEST(PolygonShared, IsInHandlesConcaveAndDegeneratePolygons) {
  // An L shape: the notch at the upper right is outside.
  TypeParam ell(std::vector<Vector2>{{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}});
  EXPECT_TRUE(ell.IsIn(Vector2{0.5f, 1.5f}));
  EXPECT_TRUE(ell.IsIn(Vector2{1.5f, 0.5f}));
  EXPECT_FALSE(ell.IsIn(Vector2{1.5f, 1.5f}));

  TypeParam none(std::vector<Vector2>{});
  TypeParam single(std::vector<Vector2>{{3, 4}});
  EXPECT_FALSE(none.IsIn(Vector2{0, 0}));
  // A lone point encloses nothing, not even itself.
  EXPECT_FALSE(single.IsIn(Vector2{3, 4}));
  EXPECT_FALSE(single.IsIn(Vector2{2, 4}));
}

TYPED_TEST(PolygonShared, MoveShiftsCenterAndBoundsButNotEdges) {
  TypeParam tri(std::vector<Vector2>{{0, 0}, {3, 0}, {0, 6}});
  // The centre is the mean of the points, ((0 + 3 + 0) / 3, (0 + 0 + 6) / 3). It differs from
  // boundCenter, the middle of the bounding box, which starts at (1.5, 3).
  EXPECT_EQ(tri.Center(), Vector2(1, 2));
  const auto edges = tri.edges;
  tri.Move({10, -5});
  EXPECT_EQ(tri.Center(), Vector2(11, -3));
  EXPECT_EQ(tri.edges, edges);
  EXPECT_EQ(tri.boundVolume, Rect(10, -5, 3, 6));
  EXPECT_EQ(tri.boundCenter, Vector2(11.5f, -2));
  // The radius is half the diagonal of the 3 by 6 bounding box, and moving does not change it.
  EXPECT_FLOAT_EQ(tri.radius, std::sqrt(1.5f * 1.5f + 3 * 3));
}

TYPED_TEST(PolygonShared, PolygonWithoutPointsHasZeroBoundsAndNaNCenter) {
  TypeParam none(std::vector<Vector2>{});
  EXPECT_EQ(none.boundVolume, Rect());
  EXPECT_EQ(none.radius, 0);
  EXPECT_TRUE(none.edges.empty());
  // The mean of no points is not a number, unlike the bounds, which fall back to zero. NaN
  // compares unequal to itself, hence isnan.
  EXPECT_TRUE(std::isnan(none.Center().x));
  EXPECT_TRUE(std::isnan(none.Center().y));
}

Ox::Polygon square(float x, float y, float size = 1) { return Ox::Polygon(Rect(x, y, size, size), 0); }

TEST(PolygonCollision, SeparatingAxisCases) {
  // The slanted edge lies on x + y = 2.9, while the unit square's farthest corner (1, 1) reaches
  // only 2.
  const Ox::Polygon triangle(std::vector<Vector2>{{0.9f, 2}, {2, 0.9f}, {2, 2}});
  struct Case {
    const char* name;
    Ox::Polygon a, b;
    bool collide;
  };
  // Touching counts as colliding. A unit square turned by 45 degrees reaches about 0.707 to each
  // side of its centre, so the diamond centred at x = 1.7 has its left tip at 0.993, inside the
  // square, and the one at 1.75 has it at 1.043, clear of it.
  const Case cases[] = {
      {"overlapping squares", square(0, 0), square(0.5f, 0.5f), true},
      {"sharing a side", square(0, 0), square(1, 0), true},
      {"sharing a corner", square(0, 0), square(1, 1), true},
      {"apart by 0.001 along x", square(0, 0), square(1.001f, 0), false},
      {"one inside the other", square(0, 0, 10), square(4, 4), true},
      {"far apart", square(0, 0), square(50, -20), false},
      // Bounding boxes overlap, but the triangle's slanted edge separates them.
      {"triangle beside the corner", square(0, 0), triangle, false},
      {"diamond overlapping a square", square(0, 0), Ox::Polygon(Rect(1.2f, 0, 1, 1), 45), true},
      {"diamond clear of a square", square(0, 0), Ox::Polygon(Rect(1.25f, 0, 1, 1), 45), false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ox::Polygon::CollisionPolygon(c.a, c.b), c.collide) << c.name;
    // The answer must not depend on which polygon comes first.
    EXPECT_EQ(Ox::Polygon::CollisionPolygon(c.b, c.a), c.collide) << c.name << " (swapped)";
    EXPECT_EQ(OxPolygon::CollisionPolygon(c.a, c.b), c.collide) << c.name << " (OxPolygon)";
  }
}

TEST(PolygonCollision, WindingDoesNotMatter) {
  const Ox::Polygon cw(std::vector<Vector2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}});
  const Ox::Polygon ccw(std::vector<Vector2>{{2, 0}, {3, 0}, {3, 1}, {2, 1}});
  const Ox::Polygon ccwNear(std::vector<Vector2>{{0.5f, 0}, {1.5f, 0}, {1.5f, 1}, {0.5f, 1}});
  EXPECT_FALSE(Ox::Polygon::CollisionPolygon(cw, ccw));
  EXPECT_TRUE(Ox::Polygon::CollisionPolygon(cw, ccwNear));
}

TEST(PolygonCollision, ZeroLengthEdgeLeavesTheOtherAxesToDecide) {
  // The repeated point gives an edge of (0, 0). It has no direction, so it must neither separate
  // the polygons nor hide a gap found on another axis.
  const Ox::Polygon doubled(std::vector<Vector2>{{0, 0}, {0, 1}, {0, 1}, {1, 1}, {1, 0}});
  EXPECT_EQ(doubled.edges[1], Vector2(0, 0));
  EXPECT_FALSE(Ox::Polygon::CollisionPolygon(doubled, square(1.5f, 0)));
  EXPECT_TRUE(Ox::Polygon::CollisionPolygon(doubled, square(0.5f, 0.5f)));
}

TEST(PolygonCollision, PolygonsWithoutPoints) {
  const Ox::Polygon none(std::vector<Vector2>{});
  EXPECT_TRUE(Ox::Polygon::CollisionPolygon(none, none)) << "no axis can separate them";
  // One square is enough to supply axes, and projecting the empty polygon onto them fails. Callers
  // must therefore rule out empty polygons first, in either position.
  EXPECT_THROW(Ox::Polygon::CollisionPolygon(square(0, 0), none), engine::ArgumentOutOfRangeError);
  EXPECT_THROW(Ox::Polygon::CollisionPolygon(none, square(0, 0)), engine::ArgumentOutOfRangeError);
}

TEST(PolygonProjection, MinAndMaxOverAllPoints) {
  const Ox::Polygon tri(std::vector<Vector2>{{2, 1}, {-3, 4}, {5, -2}});
  float min = 0, max = 0;
  // The dot products with (1, 0) are 2, -3 and 5. The first point is neither extreme, so both
  // bounds have to be updated along the way.
  Ox::Polygon::ProjectRotateRect({1, 0}, tri, min, max);
  EXPECT_EQ(min, -3);
  EXPECT_EQ(max, 5);
  OxPolygon::ProjectRotateRect({0, 1}, tri, min, max);
  EXPECT_EQ(min, -2);
  EXPECT_EQ(max, 4);

  const Ox::Polygon none(std::vector<Vector2>{});
  // Both outputs start from a value the projection would not give, so a partial write before the
  // throw would show.
  min = max = 7;
  EXPECT_THROW(Ox::Polygon::ProjectRotateRect({1, 0}, none, min, max), engine::ArgumentOutOfRangeError);
  EXPECT_EQ(min, 7) << "nothing written on failure";
}

TEST(OxPolygon, FlattensThreeDimensionalInputOntoTheGround) {
  const OxPolygon tri(std::vector<engine::Vector3>{{1, 5, 2}, {3, 5, 2}, {3, 9, 4}});
  // x and z become the 2D x and y; the heights 5, 5 and 9 are dropped.
  EXPECT_EQ(tri.points, (std::vector<Vector2>{{1, 2}, {3, 2}, {3, 4}}));
  EXPECT_EQ(tri.edges, (std::vector<Vector2>{{2, 0}, {0, 2}, {-2, -2}}));
  for (float y : {-100.0f, 0.0f, 5.0f, 1e6f}) {
    // The slanted side is z = x + 1: at x = 2.5 it lies at 3.5, above z = 2.5, so the point is
    // inside. At x = 1.5 it lies at 2.5, below 3.5, so the next point is outside.
    EXPECT_TRUE(tri.IsIn(engine::Vector3(2.5f, y, 2.5f))) << y;
    EXPECT_FALSE(tri.IsIn(engine::Vector3(1.5f, y, 3.5f))) << y;
  }
}

}  // namespace
