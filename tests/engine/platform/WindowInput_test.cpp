// Backend events reach the world's input state on the next frame; key repeats are not presses.
#include <gtest/gtest.h>

#include "engine/core/World.h"
#include "engine/platform/Screen.h"
#include "engine/platform/WindowInput.h"

using namespace engine;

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
  // No button was set on the event, so a plain pointer press counts as button 0.
  EXPECT_TRUE(world.input().getMouseButtonDown(0));
  EXPECT_TRUE(world.input().getKeyDown(KeyCode::Space));
  EXPECT_EQ(world.input().pointerPosition(), Vector2(10, 20));
  // The same event goes in again, now marked as a repeat. No key-up came between, so the key stays
  // held without counting as newly pressed.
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
  // The size is read without another step: a resize takes effect on push, unlike the key and
  // pointer events above.
  EXPECT_EQ(Screen::width(), 800);
  EXPECT_EQ(Screen::height(), 600);
}
