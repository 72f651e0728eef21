// Backend events reach the world's input state on the next frame; key repeats are not presses.
#include "engine/window/WindowInput.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"

using namespace pelmora;

using namespace engine;

// Feeds hand-made platform events through a WindowInput into a World that uses it as its input
// source, then reads the result back from world.input(). Pushed key, pointer and touch events are
// checked after the next world.step, since a step is what turns the queued events into that
// frame's state. A resize is the exception: it is checked without a step.
TEST(WindowInput, BackendEventsBecomeNextFrameInput) {
  World world;
  WindowInput input;
  world.setInputSource(&input);
  PlatformEvent down;
  down.type = PlatformEventType::PointerDown;
  down.position = {10, 20};
  input.push(down);
  PlatformEvent space;
  space.type = PlatformEventType::KeyDown;
  space.key = "Space";
  input.push(space);
  world.step(0.016);
  EXPECT_TRUE(world.input().getMouseButtonDown(0));
  EXPECT_TRUE(world.input().getKeyDown(KeyCode::Space));
  EXPECT_EQ(world.input().pointerPosition(), Vector2(10, 20));
  // The same KeyDown goes in again with no KeyUp between, so Space has to stay held without
  // counting as a second press.
  space.repeat = true;
  input.push(space);
  world.step(0.016);
  EXPECT_FALSE(world.input().getKeyDown(KeyCode::Space));
  EXPECT_TRUE(world.input().getKey(KeyCode::Space));
  EXPECT_TRUE(world.input().getMouseButton(0));
  PlatformEvent resized;
  resized.type = PlatformEventType::Resized;
  resized.width = 800;
  resized.height = 600;
  input.push(resized);
  // No step lies between the push and this check, so the new size must reach Screen during push
  // itself.
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 600);
}

// Each finger the backend reports is its own touch, from Began through Moved to Ended or Canceled.
TEST(WindowInput, BackendTouchesBecomeOneTouchPerFinger) {
  World world;
  WindowInput input;
  world.setInputSource(&input);
  auto touch = [&](PlatformEventType type, int id, Vector2 at = {}) {
    PlatformEvent e;
    e.type = type;
    e.touchId = id;
    e.position = at;
    input.push(e);
  };
  touch(PlatformEventType::TouchDown, 7, {10, 20});
  touch(PlatformEventType::TouchDown, 9, {50, 60});
  world.step(0.016);
  ASSERT_EQ(world.input().touchCount(), 2);
  EXPECT_EQ(world.input().getTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(world.input().getTouch(1).position, Vector2(50, 60));

  touch(PlatformEventType::TouchMove, 7, {15, 20});
  touch(PlatformEventType::TouchCancel, 9);
  world.step(0.016);
  ASSERT_EQ(world.input().touchCount(), 2);
  EXPECT_EQ(world.input().getTouch(0).phase, TouchPhase::Moved);
  // Finger 7 went from (10, 20) to (15, 20), so the delta since the last frame is (5, 0).
  EXPECT_EQ(world.input().getTouch(0).deltaPosition, Vector2(5, 0));
  EXPECT_EQ(world.input().getTouch(1).phase, TouchPhase::Canceled);

  touch(PlatformEventType::TouchUp, 7, {15, 20});
  world.step(0.016);
  // Finger 9 was reported as Canceled for one frame and is now gone, which leaves finger 7 alone
  // at index 0.
  ASSERT_EQ(world.input().touchCount(), 1);
  EXPECT_EQ(world.input().getTouch(0).phase, TouchPhase::Ended);
  EXPECT_FALSE(world.input().getMouseButton(0));  // touches alone do not press the pointer
}
