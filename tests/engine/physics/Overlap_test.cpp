// Overlap tests for every shape pair: near misses and near hits that bounding boxes alone would
// get wrong, touching as overlapping, both argument orders, and contact normals and depths.
#include "engine/physics/Overlap.h"

#include <gtest/gtest.h>

#include <string>

using namespace pelmora;

namespace pelmora::engine {
namespace {

BoxShape box(Vector3 c, Vector3 h = {1, 1, 1}, Quaternion r = {}) { return {c, h, r}; }
SphereShape sphere(Vector3 c, float r) { return {c, r}; }
CapsuleShape capsule(Vector3 a, Vector3 b, float r) { return {a, b, r}; }

// Turned by 45 degrees about y, a box with half extents of 1 reaches sqrt(2), about 1.414, along x
// and z, while its side faces stay 1 from the centre along the diagonals.
const Quaternion kYaw45 = Quaternion::angleAxis(45, Vector3::up());

struct OverlapCase {
  std::string name;
  Shape a;
  Shape b;
  bool overlap;
};

// Two boxes whose nearest features are crossing edges: A is turned about z, B about x, so A's
// top ridge runs along z and B's bottom ridge along x, `gap` apart. The whole pair is then
// turned so no world axis separates them; only an edge-edge axis does.
OverlapCase edgeEdge(const std::string& name, float gap, bool overlap) {
  // Applied last to both boxes and to the offset between them, so the pair turns as one rigid
  // piece and the gap stays the same.
  Quaternion turn = Quaternion::angleAxis(30, Vector3{1, 1, 1});
  // Each ridge lies sqrt(2) from its own box centre, so the centres are 2.828 apart when the
  // ridges just meet. A gap of 0.05 makes that 2.878, and -0.05 makes it 2.778.
  float d = 2.0f * std::sqrt(2.0f) + gap;
  BoxShape a = box({}, {1, 1, 1}, turn * Quaternion::angleAxis(45, Vector3::forward()));
  BoxShape b = box(turn * Vector3{0, d, 0}, {1, 1, 1}, turn * Quaternion::angleAxis(45, Vector3::right()));
  return {name, a, b, overlap};
}

// Near-miss and near-hit rows sit close on either side of a computed limit. The ball at (1.5, 1.5)
// is 0.707 from the box edge at (1, 1), so radius 0.7 misses and 0.72 reaches. A cap at (2, 2, 2)
// is 1.732 from the corner, between 1.7 and 1.75. A turned box meets a plain one at 1.414 + 1 =
// 2.414, between 2.3 and 2.5.
std::vector<OverlapCase> overlapCases() {
  // Rows that only touch use distances and sizes whose float arithmetic comes out exact, such as
  // 1.5 - 1 against 0.5, so a strict comparison in the overlap code would show up here. Keep that
  // in mind when adding such rows.
  return {
      // sphere-sphere
      {"spheres apart", sphere({}, 1), sphere({2.01f, 0, 0}, 1), false},
      {"spheres touching", sphere({}, 1), sphere({0, 0, 2}, 1), true},
      {"sphere inside sphere", sphere({}, 3), sphere({0.5f, 0, 0}, 1), true},
      // sphere-box
      {"sphere touching box face", box({}), sphere({1.5f, 0, 0}, 0.5f), true},
      {"sphere short of box face", box({}), sphere({1.5f, 0, 0}, 0.49f), false},
      {"sphere beside box edge, bounds overlap", box({}), sphere({1.5f, 1.5f, 0}, 0.7f), false},
      {"sphere reaching box edge", box({}), sphere({1.5f, 1.5f, 0}, 0.72f), true},
      {"sphere inside box", box({}, {5, 5, 5}), sphere({1, 2, 3}, 0.5f), true},
      {"sphere reaching turned box corner", box({}, {1, 1, 1}, kYaw45), sphere({1.8f, 0, 0}, 0.5f), true},
      {"sphere off turned box face", box({}, {1, 1, 1}, kYaw45), sphere({1.2f, 0, 1.2f}, 0.3f), false},
      {"same sphere at unturned box corner", box({}), sphere({1.2f, 0, 1.2f}, 0.3f), true},
      // box-box
      {"boxes apart along z", box({}), box({0, 0, 2.01f}), false},
      {"boxes touching faces", box({}), box({0, 0, 2}), true},
      {"turned box corner reaching box", box({}), box({2.3f, 0, 0}, {1, 1, 1}, kYaw45), true},
      {"turned box corner short of box", box({}), box({2.5f, 0, 0}, {1, 1, 1}, kYaw45), false},
      {"flat box inside long segment", box({0, 0, 25}, {4, 0.5f, 25}), box({0, 0.2f, 10}, {0.1f, 0.1f, 0.1f}),
       true},
      edgeEdge("crossing edges apart", 0.05f, false),
      edgeEdge("crossing edges interpenetrating", -0.05f, true),
      // capsule-box
      {"capsule above box", box({}), capsule({-3, 2, 0}, {3, 2, 0}, 0.9f), false},
      {"capsule resting on box", box({}), capsule({-3, 2, 0}, {3, 2, 0}, 1.0f), true},
      {"capsule through box, ends outside", box({}), capsule({-5, 0, 0}, {5, 0, 0}, 0.1f), true},
      {"upright capsule beside box edge", box({}), capsule({1.5f, -3, 1.5f}, {1.5f, 3, 1.5f}, 0.7f), false},
      {"upright capsule reaching box edge", box({}), capsule({1.5f, -3, 1.5f}, {1.5f, 3, 1.5f}, 0.72f), true},
      {"capsule cap short of box corner", box({}), capsule({2, 2, 2}, {4, 4, 4}, 1.7f), false},
      {"capsule cap reaching box corner", box({}), capsule({2, 2, 2}, {4, 4, 4}, 1.75f), true},
      {"skew capsule over box, middle nearest", box({}), capsule({3, 1.5f, -2}, {-1, 1.5f, 2}, 0.49f), false},
      {"skew capsule on box, middle nearest", box({}), capsule({3, 1.5f, -2}, {-1, 1.5f, 2}, 0.51f), true},
      {"capsule off turned box corner", box({}, {1, 1, 1}, kYaw45),
       capsule({1.5f, -2, 0}, {1.5f, 2, 0}, 0.08f), false},
      {"capsule at turned box corner", box({}, {1, 1, 1}, kYaw45), capsule({1.5f, -2, 0}, {1.5f, 2, 0}, 0.1f),
       true},
      // sphere-capsule
      {"sphere touching capsule side", capsule({}, {0, 4, 0}, 0.5f), sphere({1, 2, 0}, 0.5f), true},
      {"sphere beside capsule side", capsule({}, {0, 4, 0}, 0.5f), sphere({1.01f, 2, 0}, 0.5f), false},
      {"sphere beside capsule cap", capsule({}, {0, 4, 0}, 0.5f), sphere({0.8f, 4.8f, 0}, 0.3f), false},
      {"sphere reaching capsule cap", capsule({}, {0, 4, 0}, 0.5f), sphere({0.8f, 4.8f, 0}, 0.64f), true},
      {"point capsule is a sphere", capsule({3, 0, 0}, {3, 0, 0}, 1), sphere({}, 1.99f), false},
      // capsule-capsule
      {"crossing capsules touching", capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
       capsule({0, 1, -2}, {0, 1, 2}, 0.5f), true},
      {"crossing capsules apart", capsule({-2, 0, 0}, {2, 0, 0}, 0.5f),
       capsule({0, 1.01f, -2}, {0, 1.01f, 2}, 0.5f), false},
      {"parallel capsules side by side", capsule({}, {0, 0, 4}, 0.45f),
       capsule({0.9f, 0, 2}, {0.9f, 0, 6}, 0.45f), true},
      {"parallel capsules apart", capsule({}, {0, 0, 4}, 0.44f), capsule({0.9f, 0, 2}, {0.9f, 0, 6}, 0.44f),
       false},
      {"capsules end to end", capsule({}, {0, 0, 4}, 0.5f), capsule({0, 0, 5.01f}, {0, 0, 9}, 0.5f), false},
  };
}

TEST(Overlap, MatchesTableInBothOrders) {
  for (const OverlapCase& c : overlapCases()) {
    // Every failure inside this pass then prints the row's name, as the checks themselves show
    // only values.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(overlaps(c.a, c.b), c.overlap);
    EXPECT_EQ(overlaps(c.b, c.a), c.overlap);
    auto ab = findContact(c.a, c.b);
    auto ba = findContact(c.b, c.a);
    // The contact must exist exactly when overlaps() says so. This has to be an ASSERT, since the
    // checks further down dereference both optionals; a failure here ends the test and leaves
    // later rows unchecked.
    ASSERT_EQ(ab.has_value(), c.overlap);
    ASSERT_EQ(ba.has_value(), c.overlap);
    if (!c.overlap) continue;
    EXPECT_NEAR(ab->normal.magnitude(), 1.0f, 1e-4f);
    // Touching rows have a separation of about zero, which rounding may push slightly above it,
    // hence the small allowance.
    EXPECT_LE(ab->separation, 1e-4f);
    // For unit vectors a dot product of -1 means they are opposed, so swapping the arguments must
    // flip the normal and not choose another axis.
    EXPECT_NEAR(Vector3::dot(ab->normal, ba->normal), -1.0f, 1e-3f);
  }
}

// The tolerance applies to each component by itself, not to the length of the difference.
void expectNear(Vector3 got, Vector3 want, float tol = 1e-4f) {
  EXPECT_NEAR(got.x, want.x, tol);
  EXPECT_NEAR(got.y, want.y, tol);
  EXPECT_NEAR(got.z, want.z, tol);
}

TEST(Overlap, ContactNormalPointsFromFirstToSecond) {
  // A ball sunk 0.2 into the top of a box.
  auto c = findContact(box({}), sphere({0.3f, 1.3f, 0}, 0.5f));
  ASSERT_TRUE(c);
  expectNear(c->normal, {0, 1, 0});
  // The point lies on the box's top face under the ball's centre, not halfway through the overlap,
  // which would be y = 0.9.
  expectNear(c->point, {0.3f, 1, 0});
  // The ball's lowest point is 1.3 - 0.5 = 0.8, which is 0.2 below the face at y = 1.
  EXPECT_NEAR(c->separation, -0.2f, 1e-5f);

  auto flippedContact = findContact(sphere({0.3f, 1.3f, 0}, 0.5f), box({}));
  ASSERT_TRUE(flippedContact);
  expectNear(flippedContact->normal, {0, -1, 0});

  auto balls = findContact(sphere({}, 1), sphere({0, 0, 1.5f}, 1));
  ASSERT_TRUE(balls);
  expectNear(balls->normal, {0, 0, 1});
  // Between two balls the point is midway between the surfaces: the first ends at z = 1, the
  // second begins at 0.5, giving 0.75.
  expectNear(balls->point, {0, 0, 0.75f});
  EXPECT_NEAR(balls->separation, -0.5f, 1e-5f);
}

TEST(Overlap, ContactOfDeepPenetrationLeavesByNearestFace) {
  // Ball centre inside a long lane segment, nearer the top face than the sides.
  auto c = findContact(box({0, 0, 25}, {4, 1, 25}), sphere({1, 0.6f, 10}, 0.5f));
  ASSERT_TRUE(c);
  expectNear(c->normal, {0, 1, 0});
  // The centre is 0.4 below the top face but 3 from the nearest side. To get out, the ball must
  // travel that 0.4 plus its radius, so the depth is 0.9.
  EXPECT_NEAR(c->separation, -(0.4f + 0.5f), 1e-5f);

  // Capsule lying across a box, sunk 0.25 into its top.
  auto cap = findContact(box({}), capsule({-3, 1.25f, 0}, {3, 1.25f, 0}, 0.5f));
  ASSERT_TRUE(cap);
  expectNear(cap->normal, {0, 1, 0});
  // The axis itself is above the box; its lowest surface is 1.25 - 0.5 = 0.75, so 0.25 of it is
  // inside.
  EXPECT_NEAR(cap->separation, -0.25f, 1e-5f);
}

TEST(Overlap, BoxContactUsesFaceAxisOfLeastPenetration) {
  // A small box sunk 0.1 into the +x face of a turned box.
  BoxShape big = box({}, {1, 1, 1}, kYaw45);
  Vector3 faceNormal = kYaw45 * Vector3::right();
  // Half extents along the shared normal add up to 1 + 0.5 = 1.5 and the centres are 1.4 apart,
  // leaving 0.1. On the other two face axes the overlap is the full 1.5, so this one has to win.
  BoxShape small = box(faceNormal * 1.4f, {0.5f, 0.5f, 0.5f}, kYaw45);
  auto c = findContact(big, small);
  ASSERT_TRUE(c);
  expectNear(c->normal, faceNormal);
  EXPECT_NEAR(c->separation, -0.1f, 1e-4f);
}

TEST(Overlap, ClosestSegmentParameters) {
  float s, t;
  closestSegmentParameters({-1, 0, 0}, {1, 0, 0}, {0.5f, 1, -1}, {0.5f, 1, 1}, s, t);
  // Parameters run from 0 to 1 along each segment. The nearest point on the first is x = 0.5, and
  // (0.5 + 1) / 2 = 0.75.
  EXPECT_NEAR(s, 0.75f, 1e-6f);
  EXPECT_NEAR(t, 0.5f, 1e-6f);
  // Past the end of the second segment: clamped on both.
  closestSegmentParameters({0, 0, 0}, {0, 0, 1}, {2, 0, 3}, {4, 0, 3}, s, t);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(t, 0.0f);
  // Degenerate first segment.
  closestSegmentParameters({0, 5, 0}, {0, 5, 0}, {-1, 0, 0}, {1, 0, 0}, s, t);
  // With a zero-length segment any s names the same point; the function settles on 0 and does not
  // divide by the zero length.
  EXPECT_FLOAT_EQ(s, 0.0f);
  EXPECT_NEAR(t, 0.5f, 1e-6f);
}

TEST(Shape, BoundsOfTurnedBoxAndCapsule) {
  Bounds b = boundsOf(box({0, 0, 10}, {1, 1, 1}, kYaw45));
  // A half extent of 1 in x and 1 in z turned by 45 degrees gives cos 45 + sin 45 = sqrt(2) on
  // both axes; y is the axis of rotation and stays 1.
  expectNear(b.extents, {std::sqrt(2.0f), 1, std::sqrt(2.0f)});
  Bounds c = boundsOf(capsule({0, 0, 0}, {0, 4, 0}, 0.5f));
  // The round caps add the radius past both ends as well as sideways, so y runs from -0.5 to 4.5
  // for a segment of length 4.
  expectNear(c.min(), {-0.5f, -0.5f, -0.5f});
  expectNear(c.max(), {0.5f, 4.5f, 0.5f});
}

TEST(Shape, RejectsNonFiniteAndNegativeSizes) {
  EXPECT_TRUE(isValid(box({})));
  // Zero is the lowest size accepted: a ball of radius 0 is a point, while anything negative is
  // refused.
  EXPECT_TRUE(isValid(sphere({}, 0)));
  EXPECT_FALSE(isValid(sphere({}, -1)));
  EXPECT_FALSE(isValid(sphere({NAN, 0, 0}, 1)));
  EXPECT_FALSE(isValid(box({}, {1, -1, 1})));
  // A quaternion of length zero cannot be normalised, so it describes no rotation.
  EXPECT_FALSE(isValid(box({}, {1, 1, 1}, Quaternion{0, 0, 0, 0})));
  EXPECT_FALSE(isValid(capsule({}, {INFINITY, 0, 0}, 1)));
}

}  // namespace
}  // namespace pelmora::engine
