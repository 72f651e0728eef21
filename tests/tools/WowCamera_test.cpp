// The orbit camera: placement on the orbit (pitch before yaw), zoom that eases outward and jumps
// inward, SetZoom and the wheel proportional to the distance, the pitch limits, and no target.
#include "tools/WowCamera.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Quaternion.h"

using namespace pelmora;

namespace {

using namespace engine;

bool near(Vector3 a, Vector3 b, float eps = 1e-3f) { return (a - b).magnitude() < eps; }

class WowCameraFixture : public ::testing::Test {
 protected:
  World world;
  ScriptedInput input;
  SceneObject& hero = world.createObject("Hero");
  SceneObject& rig = world.createObject("Rig");
  WowCamera& cam = rig.addComponent<WowCamera>();

  void SetUp() override {
    world.setInputSource(&input);
    hero.transform().setPosition({1, 0, 2});
    cam.target = hero.transform();
  }
  /// Re-enabling takes up `distance` again.
  void restartAt(float distance) {
    cam.distance = distance;
    cam.setEnabled(false);
    cam.setEnabled(true);
  }
  float distanceToLookAt() const {
    return (rig.transform().position() - hero.transform().position() - Vector3(0, cam.targetHeight, 0))
        .magnitude();
  }
};

TEST_F(WowCameraFixture, SitsOnTheOrbitPitchedFirstThenTurned) {
  world.step(0.02);  // before its first frame the camera takes up the object's yaw, so set it after
  cam.xDeg = 90;
  cam.yDeg = 30;
  world.step(0.02);
  // Pitch 30 down, then yaw 90: the camera looks along (cos 30, -sin 30, 0).
  EXPECT_LT(Quaternion::angle(rig.transform().rotation(), Quaternion::euler(30, 90, 0)), 0.05f);
  EXPECT_TRUE(near(rig.transform().forward(), {std::cos(0.5236f), -0.5f, 0}));
  EXPECT_TRUE(
      near(rig.transform().position(), Vector3(1, 1.7f, 2) - Vector3(std::cos(0.5236f), -0.5f, 0) * 5));

  // The public turns: SetDegX adds xSpeed x 0.02 per unit, SetDegY takes it away from the pitch.
  cam.SetDegX(5);
  cam.SetDegY(2.5f);
  EXPECT_FLOAT_EQ(cam.xDeg, 110);
  EXPECT_FLOAT_EQ(cam.yDeg, 20);
}

TEST_F(WowCameraFixture, SetZoomIsProportionalToTheDistanceAndClamped) {
  struct Case {
    float multiplier, desired;
  };
  for (Case c : {Case{1, 10}, Case{0.9f, 6}, Case{1.1f, 14}, Case{0.5f, 0.6f}, Case{3, 20}}) {
    restartAt(10);
    world.step(0.02);  // SetZoom scales with this frame's time
    cam.SetZoom(c.multiplier);
    EXPECT_NEAR(cam.getDesiredDistance(), c.desired, 1e-4f) << c.multiplier;
  }
}

TEST_F(WowCameraFixture, ZoomingOutEasesAndZoomingInJumps) {
  world.step(0.02);
  EXPECT_NEAR(distanceToLookAt(), 5, 1e-4f);
  cam.SetZoom(1.25f);  // 5 -> 10
  ASSERT_NEAR(cam.getDesiredDistance(), 10, 1e-4f);
  world.step(0.02);
  EXPECT_NEAR(distanceToLookAt(), 5.5f, 1e-3f);  // a tenth of the way per frame at dt 0.02
  world.step(0.02);
  EXPECT_NEAR(distanceToLookAt(), 5.95f, 1e-3f);
  for (int i = 0; i < 200; ++i) world.step(0.02);
  EXPECT_NEAR(distanceToLookAt(), 10, 1e-3f);

  cam.SetZoom(0.875f);  // 10 -> 5
  world.step(0.02);
  EXPECT_NEAR(distanceToLookAt(), 5, 1e-4f);
}

TEST_F(WowCameraFixture, TheWheelForwardMovesCloser) {
  restartAt(10);
  input.scroll(0, 0.05f).scroll(1, -0.05f);
  world.step(0.02);  // 10 - 0.05 x 0.02 x 40 x 10 x 5
  EXPECT_NEAR(cam.getDesiredDistance(), 8, 1e-4f);
  EXPECT_NEAR(distanceToLookAt(), 8, 1e-3f);
  world.step(0.02);  // back out by the same fraction of 8, eased
  EXPECT_NEAR(cam.getDesiredDistance(), 9.6f, 1e-4f);
  EXPECT_NEAR(distanceToLookAt(), 8.16f, 1e-3f);
}

TEST_F(WowCameraFixture, ThePitchStaysWithinItsLimits) {
  cam.SetDegY(-30);  // +120 degrees
  world.step(0.02);
  EXPECT_FLOAT_EQ(cam.yDeg, 80);
  cam.SetDegY(40);  // -160 degrees
  world.step(0.02);
  EXPECT_FLOAT_EQ(cam.yDeg, -40);
  EXPECT_LT(Quaternion::angle(rig.transform().rotation(), Quaternion::euler(-40, 0, 0)), 0.05f);
}

TEST_F(WowCameraFixture, EnablingTakesUpTheObjectsYawAndTheStartDistance) {
  rig.transform().setEulerAngles({20, 45, 0});
  cam.yDeg = 10;
  restartAt(7);
  EXPECT_NEAR(cam.xDeg, 45, 1e-3f);
  EXPECT_FLOAT_EQ(cam.yDeg, 10);
  EXPECT_FLOAT_EQ(cam.getCurrentDistance(), 7);
  EXPECT_FLOAT_EQ(cam.getDesiredDistance(), 7);
}

TEST_F(WowCameraFixture, WithoutATargetTheCameraStaysWhereItIs) {
  cam.target = nullptr;
  rig.transform().setPosition({3, 4, 5});
  input.scroll(0, 1);
  world.step(0.02);
  EXPECT_TRUE(near(rig.transform().position(), {3, 4, 5}));
  EXPECT_FLOAT_EQ(cam.getDesiredDistance(), 5);  // the wheel is not read either

  // A destroyed target counts as missing too.
  cam.target = hero.transform();
  world.destroyImmediate(hero);
  world.step(0.02);
  EXPECT_TRUE(near(rig.transform().position(), {3, 4, 5}));
}

}  // namespace
