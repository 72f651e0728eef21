// Gesture sequences played frame by frame from a script through a World.
#include "device/TouchEventManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"

using namespace pelmora;

namespace {

using engine::Vector2;
using engine::Vector3;
using Events = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so the world, the script, the recorded events and
// the frame counter start fresh every time.
class TouchEventManagerTest : public ::testing::Test {
 protected:
  TouchEventManagerTest() {
    world.setInputSource(&script);
    touch = &world.createObject("Touch").addComponent<TouchEventManager>();
    listen(*touch, events);
  }

  /// Records "<frame>:<event>" for every event the manager raises.
  void listen(TouchEventManager& m, Events& out) {
    auto on = [&](TouchEventManager::TouchEventEvent& e, const char* name) {
      // The listener reads `frame` when the event is raised, not when it is added. It holds `out`
      // by reference, so that list must outlive every step that can raise an event.
      e.add([this, &out, name] { out.push_back(std::to_string(frame) + ":" + name); });
    };
    on(m.OnTouchDown, "down");
    on(m.OnTouchUp, "up");
    on(m.OnDragBegan, "dragBegan");
    on(m.OnDraged, "dragged");
    on(m.OnDragEnded, "dragEnded");
    on(m.OnZoomIn, "zoomIn");
    on(m.OnZoomOut, "zoomOut");
  }

  // The counter goes up after the step, so listeners running inside it see the number of the frame
  // being played, counted from 0 like the frames in the script.
  void step() {
    world.step(1.0 / 60.0);
    ++frame;
  }
  // Plays up to and including `lastFrame`: from the start, runTo(1) makes two steps. Frames
  // already played are not repeated, so successive calls carry on where the last one stopped.
  void runTo(int lastFrame) {
    while (frame <= lastFrame) step();
  }

  engine::World world;
  engine::ScriptedInput script;
  TouchEventManager* touch = nullptr;
  Events events;
  int frame = 0;
};

// The limit is inclusive: a move of exactly 15 pixels still ends in "up", while 15.5 turns the
// press into a drag, which ends in "dragEnded" without an "up".
TEST_F(TouchEventManagerTest, ATapThatMovesAtMostTheThresholdIsATouchNotADrag) {
  struct Case {
    Vector2 to;
    Events expected;
  };
  // Distances from (100, 100): 10, exactly 15, a little more than 15.
  const Case cases[] = {
      {{106, 108}, {"0:down", "2:up"}},
      {{115, 100}, {"0:down", "2:up"}},
      {{100, 115.5f}, {"0:down", "1:dragBegan", "2:dragEnded"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "to " << c.to.x << "," << c.to.y);
    // Each case gets a script of its own that begins at frame 0, so the counter and the recorded
    // events are reset along with it.
    engine::ScriptedInput tap;
    world.setInputSource(&tap);
    events.clear();
    frame = 0;
    tap.pressPointer(0, {100, 100}).movePointer(1, c.to).releasePointer(2, c.to);
    // One frame past the release, to show that nothing more is raised afterwards.
    runTo(3);
    EXPECT_EQ(events, c.expected);
  }
  // `tap` is destroyed at the end of each pass, so the world must not be left pointing at the last
  // one.
  world.setInputSource(&script);
}

// Both changes arrive in a single step, so the manager has to handle the press and the release in
// the same update, and in that order.
TEST_F(TouchEventManagerTest, PressAndReleaseInOneFrameRaiseDownThenUp) {
  script.pressPointer(1, {10, 10}).releasePointer(1, {10, 10});
  runTo(2);
  EXPECT_EQ(events, (Events{"1:down", "1:up"}));
}

TEST_F(TouchEventManagerTest, DragBeginsWithTheWholeMoveAndStretchesItVertically) {
  script.pressPointer(0, {50, 50}).movePointer(1, {50, 150});
  runTo(1);
  EXPECT_EQ(events, (Events{"0:down", "1:dragBegan"}));
  EXPECT_FLOAT_EQ(touch->deltaPosition().x, 0.0f);
  // The pointer moved 100 pixels up from the press, and the vertical part is multiplied by 1.77:
  // 100 * 1.77 = 177. The horizontal part is not scaled.
  EXPECT_FLOAT_EQ(touch->deltaPosition().y, 177.0f);
  EXPECT_FLOAT_EQ(touch->deltaPosition().z, 0.0f);
}

TEST_F(TouchEventManagerTest, DraggingRaisesOnlyOnMovesAndEndsWithDragEnded) {
  script.pressPointer(0, {0, 0})
      .movePointer(1, {20, 0})   // more than 15 px: the drag begins
      .movePointer(2, {30, 10})  // a step of (10, 10)
      // frames 3 and 4: held still
      .movePointer(5, {30, 10})  // reported, but not a change
      .releasePointer(6, {30, 10});
  runTo(1);
  // The first delta covers the whole way from the press, 20, and not just the 5 pixels beyond the
  // threshold.
  EXPECT_EQ(touch->deltaPosition(), Vector3(20, 0, 0));
  runTo(2);
  EXPECT_FLOAT_EQ(touch->deltaPosition().x, 10.0f);
  // From here on the delta is the step since the previous position: (10, 10) becomes (10, 17.7).
  EXPECT_FLOAT_EQ(touch->deltaPosition().y, 17.7f);
  runTo(8);
  EXPECT_EQ(events, (Events{"0:down", "1:dragBegan", "2:dragged", "6:dragEnded"}));
  EXPECT_FLOAT_EQ(touch->deltaPosition().y, 17.7f) << "the last step is kept after the drag";

  // The next press starts from where it goes down, not from the old drag.
  script.pressPointer(9, {200, 200}).movePointer(10, {200, 230});
  // Frame 9 is the next to be played, so the new press and move are still ahead when they are
  // added to the script.
  runTo(10);
  EXPECT_EQ(events.back(), "10:dragBegan");
  EXPECT_FLOAT_EQ(touch->deltaPosition().y, 30.0f * 1.77f);
}

// The move is (5, 2), about 5.4 pixels, so no drag has begun, and yet the reported position
// follows the pointer. The listener reads it inside the event, which shows that it is already set
// when "down" is raised.
TEST_F(TouchEventManagerTest, TouchPositionIsThePointerNowNotTheAnchor) {
  script.pressPointer(0, {40, 60}).movePointer(1, {45, 62});
  Vector3 atDown;
  touch->OnTouchDown.add([&] { atDown = touch->touchPosition(); });
  runTo(1);
  EXPECT_EQ(atDown, Vector3(40, 60, 0));
  EXPECT_EQ(touch->touchPosition(), Vector3(45, 62, 0));
}

// A scroll of 0 raises nothing, hence no entry for frame 2. In frame 4 the drag and the wheel fall
// together, and the drag event comes first.
TEST_F(TouchEventManagerTest, TheWheelZoomsInWhenNegativeAndOutWhenPositiveInAnyState) {
  script.scroll(0, -0.1f).scroll(1, 0.1f).scroll(2, 0.0f);
  script.pressPointer(3, {0, 0}).movePointer(4, {0, 40}).scroll(4, 0.5f).releasePointer(5, {0, 40});
  runTo(5);
  EXPECT_EQ(events, (Events{"0:zoomIn", "1:zoomOut", "3:down", "4:dragBegan", "4:zoomOut", "5:dragEnded"}));
}

// The script never releases the pointer. Taking the source away must count as a release, or the
// manager would stay pressed for good; since the pointer had not moved, the press ends in "up".
TEST_F(TouchEventManagerTest, LosingTheInputSourceEndsThePress) {
  script.pressPointer(0, {5, 5});
  runTo(0);
  world.setInputSource(nullptr);
  runTo(1);
  EXPECT_EQ(events, (Events{"0:down", "1:up"}));
}

// The copy is made in the middle of a drag with a delta already set, so any state carried over
// would show. Both managers then see the same release, but only the original has a press to end.
TEST_F(TouchEventManagerTest, ACopyStartsIdleWithoutListeners) {
  script.pressPointer(0, {0, 0}).movePointer(1, {0, 50});
  runTo(1);
  TouchEventManager& copy = *world.instantiate(*touch);
  EXPECT_EQ(copy.typeName(), "TouchEventManager");
  EXPECT_TRUE(copy.OnDragEnded.empty());
  EXPECT_EQ(copy.deltaPosition(), Vector3::zero());
  Events copyEvents;
  listen(copy, copyEvents);
  script.releasePointer(2, {0, 50});
  runTo(2);
  EXPECT_EQ(copyEvents, Events{}) << "the copy never saw the press";
  EXPECT_EQ(events.back(), "2:dragEnded");
}

}  // namespace
