// The keyboard camera under scripted input: arrow keys move in the object's own axes, A and E
// turn a fixed step per frame about the world's vertical, and wheel notches zoom the
// orthographic camera by a step that depends on its size.
#include "tools/CamTest.h"

#include <gtest/gtest.h>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/math/Quaternion.h"

using namespace pelmora;

namespace {

using namespace engine;

bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-3f; }

class CamTestFixture : public ::testing::Test {
 protected:
  World world;
  ScriptedInput input;
  SceneObject& rig = world.createObject("Rig");
  Camera& iso = world.createObject("Iso").addComponent<Camera>();
  CamTest& cam = rig.addComponent<CamTest>();

  void SetUp() override {
    world.setInputSource(&input);
    iso.orthographic = true;
    cam.IsoCamera = iso;
  }
};

TEST_F(CamTestFixture, ArrowKeysMoveInTheObjectsOwnAxesAndAddUp) {
  const Quaternion turned = Quaternion::euler(0, 90, 0);
  rig.transform().setRotation(turned);
  rig.transform().setPosition({1, 2, 3});
  input.pressKey(0, KeyCode::LeftArrow).pressKey(0, KeyCode::UpArrow);
  input.releaseKey(10, KeyCode::LeftArrow).releaseKey(10, KeyCode::UpArrow);
  for (int i = 0; i < 10; ++i) world.step(0.1);  // 1 s at 10 units per second
  EXPECT_TRUE(near(rig.transform().position(), Vector3(1, 2, 3) + turned * Vector3(-10, 14, 0)))
      << rig.transform().position().x << " " << rig.transform().position().y << " "
      << rig.transform().position().z;

  // Right and down: 0.5 s right (and 0.4 of that down), 0.5 s down.
  input.pressKey(10, KeyCode::RightArrow)
      .pressKey(15, KeyCode::DownArrow)
      .releaseKey(15, KeyCode::RightArrow);
  for (int i = 0; i < 10; ++i) world.step(0.1);
  EXPECT_TRUE(near(rig.transform().position(), Vector3(1, 2, 3) + turned * Vector3(-5, 14 - 2 - 5, 0)));
}

TEST_F(CamTestFixture, AAndETurnOneDegreePerFrameAboutTheVerticalInPlace) {
  rig.transform().setPosition({4, 0, 0});
  rig.transform().setEulerAngles({20, 0, 0});  // pitched: the turn is still about world up
  input.pressKey(0, KeyCode::A).releaseKey(5, KeyCode::A).pressKey(5, KeyCode::E).releaseKey(7, KeyCode::E);
  const double dts[] = {0.01, 0.5, 0.02, 0.3, 0.1, 0.2, 0.05, 0.1};  // the turn ignores the frame time
  for (double dt : dts) world.step(dt);
  EXPECT_TRUE(near(rig.transform().position(), {4, 0, 0}));
  EXPECT_LT(Quaternion::angle(rig.transform().rotation(), Quaternion::euler(20, 3, 0)), 0.05f);
}

TEST_F(CamTestFixture, EachWheelNotchChangesTheSizeByOneStepWithinOneToFifty) {
  struct Case {
    float size, wheel, step, after;
  };
  const Case
      cases[] =
          {
              {8, -1, 1, 9},       {8.5f, 1, 5, 3.5f}, {19.9f, -0.1f, 5, 24.9f}, {20, 1, 10, 10},
              {49.5f, -1, 10, 50}, {50, 1, 20, 30},    {1.5f, 1, 1, 1},          {12, 0, 5, 12},
              {30, 7, 10, 20},  // however far the wheel turned, one step
          };
  int frame = 0;
  for (const Case& c : cases) {
    iso.orthographicSize = c.size;
    if (c.wheel != 0) input.scroll(frame, c.wheel);
    world.step(0.1);
    ++frame;
    EXPECT_FLOAT_EQ(iso.orthographicSize, c.after) << "size " << c.size << " wheel " << c.wheel;
    EXPECT_FLOAT_EQ(cam.cameraZoomStep, c.step) << "size " << c.size;
  }
}

TEST_F(CamTestFixture, WithoutTheCameraTheKeysStillWorkAndTheGapIsReported) {
  LogCapture log;
  cam.IsoCamera = nullptr;
  input.pressKey(0, KeyCode::UpArrow);
  world.step(0.1);
  EXPECT_TRUE(near(rig.transform().position(), {0, 1, 0}));
  EXPECT_EQ(log.texts(LogLevel::Error),
            std::vector<std::string>{"CamTest on 'Rig' failed in onUpdate: IsoCamera is missing."});
}

}  // namespace
