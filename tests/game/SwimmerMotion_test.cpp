// The swimmer's motion rule on its own: the worked cases of diving, rising, clamping, falling in
// and floating up.
#include "game/SwimmerMotion.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

using engine::Vector3;

const Vector3 kForward{0, 0, 1};

TEST(SwimmerMotion, DivesAndRisesAtDownSpeedAndMovesAtMoveSpeed) {
  SwimmerMotion m;
  struct Case {
    Vector3 from;
    bool held;
    Vector3 to;
  } cases[] = {
      {{0, -1, 10}, true, {0, -1.4f, 10.5f}}, {{0, -1, 10}, false, {0, -0.6f, 10.5f}},
      {{0, -1.9f, 10}, true, {0, -2, 10.5f}},  // clamped at maxDownPos
      {{0, -0.1f, 10}, false, {0, 0, 10.5f}},  // clamped at the surface
      {{0, 3, 0}, false, {0, 2.6f, 2}},        // above the water: startMoveSpeed
  };
  for (const auto& c : cases) {
    Vector3 p = m.live(c.from, kForward, c.held, 0.1f).position;
    EXPECT_NEAR(p.x, c.to.x, 1e-6f);
    EXPECT_NEAR(p.y, c.to.y, 1e-6f);
    EXPECT_NEAR(p.z, c.to.z, 1e-5f);
  }
}

TEST(SwimmerMotion, TheWaveIsDecidedOnlyWhileFallingInUnheld) {
  SwimmerMotion m;
  Vector3 p{0, 3, 0};
  bool everSet = false;
  // Held all the way in: the wave is never switched.
  for (int i = 0; i < 60; ++i) {
    auto s = m.live(p, kForward, true, 1.0f / 60);
    everSet = everSet || s.waveActive.has_value();
    p = s.position;
  }
  EXPECT_FALSE(everSet);
  // Released: off while above, on from the frame that reaches the surface.
  p = {0, 3, 0};
  std::optional<bool> last;
  while (p.y > 0) {
    auto s = m.live(p, kForward, false, 1.0f / 60);
    ASSERT_TRUE(s.waveActive.has_value());
    EXPECT_EQ(*s.waveActive, s.position.y <= 0);
    last = s.waveActive;
    p = s.position;
  }
  EXPECT_TRUE(*last);
  EXPECT_FALSE(m.live(p, kForward, false, 1.0f / 60).waveActive.has_value());
}

TEST(SwimmerMotion, AStoppedSwimmerFloatsUpToTheSurfaceOnly) {
  SwimmerMotion m;
  EXPECT_EQ(m.stopped({0, -2, 40}, 0.1f), (Vector3{0, -1.6f, 40}));
  EXPECT_EQ(m.stopped({0, -0.1f, 40}, 0.1f), (Vector3{0, 0, 40}));
  EXPECT_EQ(m.stopped({0, 3, 0}, 0.1f), (Vector3{0, 3, 0}));
}

}  // namespace
