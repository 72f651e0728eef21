// Contact tracking across steps: a start is reported once, not every step; ends follow
// separation, removal and disabling; only pairs with a moving shape count; and a random lane
// run agrees with a brute-force check of every pair.
#include "engine/physics/ContactTracker.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

ShapeDef movingSphere(Vector3 c, float r, uint64_t user = 0) {
  ShapeDef d{SphereShape{c, r}};
  d.moving = true;
  d.userData = user;
  return d;
}

ShapeDef staticBox(Vector3 c, Vector3 h, uint64_t user = 0, bool trigger = false) {
  ShapeDef d{BoxShape{c, h}};
  d.userData = user;
  d.isTrigger = trigger;
  return d;
}

struct SwimmerAndCoin : ::testing::Test {
  ContactTracker tracker;
  // A swimmer ball at the lane start and a coin trigger 5 units ahead.
  ShapeId swimmer = tracker.add(movingSphere({0, 0, 0}, 0.5f, 1));
  ShapeId coin = tracker.add(staticBox({0, 0, 5}, {0.5f, 0.5f, 0.5f}, 2, true));

  void moveSwimmerTo(float z) { tracker.setShape(swimmer, SphereShape{{0, 0, z}, 0.5f}); }
};

TEST_F(SwimmerAndCoin, StartIsReportedOnceWhileTouchingThenEndOnce) {
  int begins = 0, ends = 0;
  for (int i = 0; i <= 80; ++i) {
    float z = i * 0.125f;
    moveSwimmerTo(z);
    const ContactEvents& ev = tracker.step();
    for (const auto& b : ev.begins) {
      ++begins;
      EXPECT_EQ(b.a, swimmer);
      EXPECT_EQ(b.b, coin);
      EXPECT_EQ(b.userDataA, 1u);
      EXPECT_EQ(b.userDataB, 2u);
      EXPECT_TRUE(b.isTrigger);
      // Starts the step the ball first reaches the coin's face at z = 4.5.
      EXPECT_EQ(z, 4.0f);
    }
    ends += static_cast<int>(ev.ends.size());
    bool touching = z >= 4.0f && z <= 6.0f;
    EXPECT_EQ(tracker.isTouching(swimmer, coin), touching) << "step " << i;
  }
  EXPECT_EQ(begins, 1);
  EXPECT_EQ(ends, 1);
}

TEST_F(SwimmerAndCoin, RemovedShapeEndsItsContactsAndItsIdGoesStale) {
  moveSwimmerTo(5);
  ASSERT_EQ(tracker.step().begins.size(), 1u);
  EXPECT_TRUE(tracker.remove(coin));
  EXPECT_FALSE(tracker.isValid(coin));
  EXPECT_FALSE(tracker.remove(coin));
  EXPECT_EQ(tracker.contactCount(), 0);

  const ContactEvents& ev = tracker.step();
  ASSERT_EQ(ev.ends.size(), 1u);
  EXPECT_EQ(ev.ends[0].b, coin);
  EXPECT_EQ(ev.ends[0].userDataB, 2u);  // still known after removal
  EXPECT_TRUE(ev.begins.empty());
  EXPECT_TRUE(tracker.step().ends.empty());

  // The freed slot is reused under a new generation; the old id does not name the new shape.
  ShapeId other = tracker.add(staticBox({0, 0, 5}, {1, 1, 1}, 3));
  EXPECT_EQ(other.index1, coin.index1);
  EXPECT_NE(other, coin);
  EXPECT_FALSE(tracker.isValid(coin));
  EXPECT_THROW(tracker.setShape(coin, SphereShape{}), ArgumentError);
  const ContactEvents& again = tracker.step();
  ASSERT_EQ(again.begins.size(), 1u);
  EXPECT_EQ(again.begins[0].b, other);
  EXPECT_FALSE(again.begins[0].isTrigger);
}

TEST_F(SwimmerAndCoin, RemovingTheMovingShapeEndsItsContacts) {
  moveSwimmerTo(5);
  tracker.step();
  tracker.remove(swimmer);
  const ContactEvents& ev = tracker.step();
  ASSERT_EQ(ev.ends.size(), 1u);
  EXPECT_EQ(ev.ends[0].a, swimmer);
}

TEST_F(SwimmerAndCoin, DisablingEndsContactsAndEnablingStartsThemAgain) {
  moveSwimmerTo(5);
  tracker.step();
  tracker.setEnabled(coin, false);
  const ContactEvents& off = tracker.step();
  EXPECT_EQ(off.ends.size(), 1u);
  EXPECT_TRUE(off.begins.empty());
  EXPECT_TRUE(tracker.step().ends.empty());
  tracker.setEnabled(coin, true);
  EXPECT_EQ(tracker.step().begins.size(), 1u);
}

TEST(ContactTracker, OnlyPairsWithAMovingShapeAreReported) {
  ContactTracker tracker;
  ShapeId segment = tracker.add(staticBox({0, 0, 25}, {3, 0.5f, 25}));
  ShapeId trap = tracker.add(staticBox({0, 0, 10}, {0.5f, 0.5f, 0.5f}));
  EXPECT_TRUE(tracker.step().begins.empty());  // scenery overlapping scenery
  EXPECT_FALSE(tracker.isTouching(segment, trap));

  // A projectile and a second moving body overlapping each other and the segment.
  ShapeId ball = tracker.add(movingSphere({0, 1, 30}, 0.6f));
  ShapeId other = tracker.add(movingSphere({0, 1, 30.5f}, 0.6f));
  const ContactEvents& ev = tracker.step();
  ASSERT_EQ(ev.begins.size(), 3u);
  // Ordered by when the shapes were added: (segment, ball), (segment, other), (ball, other).
  EXPECT_EQ(ev.begins[0].a, segment);
  EXPECT_EQ(ev.begins[0].b, ball);
  EXPECT_EQ(ev.begins[1].b, other);
  EXPECT_EQ(ev.begins[2].a, ball);
  EXPECT_EQ(ev.begins[2].b, other);
  // Solid pairs carry a contact whose normal points from a to b.
  EXPECT_NEAR(ev.begins[0].contact.normal.y, 1.0f, 1e-5f);
  EXPECT_NEAR(ev.begins[0].contact.separation, -0.1f, 1e-5f);
  EXPECT_NEAR(ev.begins[2].contact.normal.z, 1.0f, 1e-5f);

  // Turning the ball static ends its contact with the segment but not with the moving body.
  tracker.setMoving(ball, false);
  const ContactEvents& after = tracker.step();
  ASSERT_EQ(after.ends.size(), 1u);
  EXPECT_EQ(after.ends[0].a, segment);
  EXPECT_EQ(after.ends[0].b, ball);
  EXPECT_TRUE(after.begins.empty());
  EXPECT_TRUE(tracker.isTouching(ball, other));
}

TEST(ContactTracker, RejectsBadShapesWithoutLosingState) {
  ContactTracker tracker;
  ShapeId s = tracker.add(movingSphere({}, 1));
  EXPECT_THROW(tracker.add(ShapeDef{SphereShape{{}, -1}}), ArgumentError);
  EXPECT_THROW(tracker.setShape(s, BoxShape{{NAN, 0, 0}}), ArgumentError);
  EXPECT_EQ(tracker.shapeCount(), 1);
  EXPECT_NEAR(std::get<SphereShape>(tracker.shape(s)).radius, 1.0f, 0.0f);
  EXPECT_THROW(tracker.setEnabled(ShapeId{}, false), ArgumentError);
}

// A lane of segments, coins and traps with a few moving bodies, some scenery moving and some
// removed along the way; every step the touching set and events must match brute force.
TEST(ContactTracker, LaneRunMatchesBruteForce) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> jitter(-1.5f, 1.5f), unit(0.0f, 1.0f);
  ContactTracker tracker;
  std::vector<ShapeId> ids;
  for (int i = 0; i < 40; ++i) {
    ids.push_back(tracker.add(staticBox({0, -1, i * 5.0f + 2.5f}, {2, 0.5f, 2.5f})));
  }
  for (int i = 0; i < 300; ++i) {
    float z = unit(rng) * 200;
    if (i % 3 == 0) {
      ids.push_back(tracker.add(staticBox({jitter(rng), jitter(rng), z}, {0.5f, 0.5f, 0.5f}, 0, true)));
    } else if (i % 3 == 1) {
      ids.push_back(tracker.add(ShapeDef{SphereShape{{jitter(rng), jitter(rng), z}, 0.4f}, true}));
    } else {
      Quaternion r = Quaternion::angleAxis(unit(rng) * 90, Vector3{unit(rng), 1, unit(rng)});
      ids.push_back(
          tracker.add(ShapeDef{CapsuleShape{{-1, jitter(rng), z}, {1, jitter(rng), z + 0.5f}, 0.3f}}));
      ids.push_back(tracker.add(staticBox({jitter(rng), 0, z + 1}, {0.3f, 0.8f, 0.3f})));
      tracker.setShape(ids.back(), BoxShape{{jitter(rng), 0, z + 1}, {0.3f, 0.8f, 0.3f}, r});
    }
  }
  std::vector<ShapeId> movers;
  for (int m = 0; m < 4; ++m) {
    ShapeDef d{CapsuleShape{{m * 0.7f - 1, 0, 0}, {m * 0.7f - 1, 0, 1}, 0.4f}};
    d.moving = true;
    movers.push_back(tracker.add(d));
    ids.push_back(movers.back());
  }

  std::set<std::pair<uint32_t, uint32_t>> touching;  // by slot index
  auto key = [](ShapeId a, ShapeId b) {
    return std::make_pair(std::min(a.index1, b.index1), std::max(a.index1, b.index1));
  };
  size_t totalBegins = 0;
  for (int stepIndex = 0; stepIndex < 400; ++stepIndex) {
    for (size_t m = 0; m < movers.size(); ++m) {
      float z = stepIndex * 0.5f + m;
      float y = std::sin(stepIndex * 0.1f + m) * 1.5f;
      tracker.setShape(movers[m], CapsuleShape{{m * 0.7f - 1, y, z}, {m * 0.7f - 1, y, z + 1}, 0.4f});
    }
    // Now and then remove a piece of scenery or slide one across the lane.
    if (stepIndex % 7 == 3 && ids.size() > movers.size() + 10) {
      size_t victim = rng() % (ids.size() - movers.size());
      for (auto it = touching.begin(); it != touching.end();) {
        it =
            (it->first == ids[victim].index1 || it->second == ids[victim].index1) ? touching.erase(it) : ++it;
      }
      tracker.remove(ids[victim]);
      ids.erase(ids.begin() + static_cast<long>(victim));
    }
    if (stepIndex % 5 == 1) {
      ShapeId s = ids[rng() % (ids.size() - movers.size())];
      Shape moved = tracker.shape(s);
      std::visit(
          [&](auto& sh) {
            using T = std::decay_t<decltype(sh)>;
            if constexpr (std::is_same_v<T, CapsuleShape>) {
              sh.a.x += jitter(rng), sh.b.x += jitter(rng);
            } else {
              sh.center.x += jitter(rng);
            }
          },
          moved);
      tracker.setShape(s, moved);
    }

    const ContactEvents& ev = tracker.step();
    totalBegins += ev.begins.size();
    for (const auto& b : ev.begins) {
      ASSERT_TRUE(touching.insert(key(b.a, b.b)).second) << "started twice";
    }
    for (const auto& e : ev.ends) touching.erase(key(e.a, e.b));

    std::set<std::pair<uint32_t, uint32_t>> want;
    // Scenery never touches scenery, so every pair worth checking has a mover in it.
    for (ShapeId m : movers) {
      for (ShapeId s : ids) {
        if (s != m && overlaps(tracker.shape(m), tracker.shape(s))) want.insert(key(m, s));
      }
    }
    ASSERT_EQ(touching, want) << "step " << stepIndex;
    ASSERT_EQ(tracker.contactCount(), static_cast<int>(want.size()));
  }
  EXPECT_GT(totalBegins, 100u);  // the run must actually exercise contacts
}

}  // namespace
}  // namespace pelmora::engine
