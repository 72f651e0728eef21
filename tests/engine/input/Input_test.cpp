/*
 * Steps an Input through numbered frames and checks what its queries report in each one. Events
 * are queued on a ScriptedInput under a frame number, beginFrame(script) plays the next frame, and
 * the answers hold until the following beginFrame. Down and up are edges that last one frame,
 * while held state and pointer position carry over. Some tests go round the script with a
 * hand-made InputFrame or a beginFrame without a source. The last ones check the script's own
 * frame counting and the key names.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/input/ScriptedInput.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

class InputTest : public ::testing::Test {
 protected:
  // Plays one script frame; the first call in a test is frame 0, so the frame numbers in the
  // scripts count calls of this method.
  void frame() { input.beginFrame(script); }

  Input input;
  ScriptedInput script;
};

TEST_F(InputTest, KeyHeldDownAndUpPerFrame) {
  script.pressKey(1, KeyCode::Space).releaseKey(3, KeyCode::Space);
  struct Expect {
    bool held, down, up;
  };
  // One row per frame, 0 to 4, for a press in frame 1 and a release in frame 3. In the release
  // frame the key already counts as not held.
  const Expect frames[] = {{false, false, false},
                           {true, true, false},
                           {true, false, false},
                           {false, false, true},
                           {false, false, false}};
  for (int f = 0; f < 5; ++f) {
    frame();
    EXPECT_EQ(input.getKey(KeyCode::Space), frames[f].held) << f;
    EXPECT_EQ(input.getKeyDown(KeyCode::Space), frames[f].down) << f;
    EXPECT_EQ(input.getKeyUp(KeyCode::Space), frames[f].up) << f;
    EXPECT_EQ(input.getKey("space"), frames[f].held) << f;
    EXPECT_EQ(input.anyKey(), frames[f].held) << f;
  }
  EXPECT_FALSE(input.getKey(KeyCode::A));
}

// Both edges are reported although the key is not held at the end of the frame, so a quick tap is
// not lost. tapKey spreads over two frames: down in frame 2, up in frame 3.
TEST_F(InputTest, PressAndReleaseInOneFrameAreBothSeen) {
  script.pressKey(0, KeyCode::K).releaseKey(0, KeyCode::K).tapKey(2, KeyCode::PageUp);
  frame();
  EXPECT_TRUE(input.getKeyDown("k"));
  EXPECT_TRUE(input.getKeyUp("k"));
  EXPECT_FALSE(input.getKey("k"));
  frame();
  EXPECT_FALSE(input.getKeyDown("k"));
  frame();
  EXPECT_TRUE(input.getKeyDown("page up"));
  EXPECT_TRUE(input.anyKeyDown());
  frame();
  EXPECT_TRUE(input.getKeyUp(KeyCode::PageUp));
}

// Names must match exactly, including case and spaces: "k", "space" and "page up" work elsewhere
// in these tests, while "K", "Space" and "pageup" are refused. The message must quote the name
// given. Button numbers outside the range, and a touch index when there are no touches, throw a
// different error.
TEST_F(InputTest, UnknownNamesAreArgumentErrorsNamingThem) {
  for (const char* name : {"K", "Space", "pageup", "", "mouse 0"}) {
    try {
      (void)input.getKeyDown(name);
      ADD_FAILURE() << name;
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + name + "\""), std::string::npos) << e.what();
    }
  }
  try {
    (void)input.getAxis("Horizontal");
    ADD_FAILURE();
  } catch (const ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Horizontal\""), std::string::npos);
  }
  EXPECT_THROW((void)input.getMouseButton(5), ArgumentOutOfRangeError);
  EXPECT_THROW((void)input.getMouseButtonDown(-1), ArgumentOutOfRangeError);
  EXPECT_THROW((void)input.getTouch(0), ArgumentOutOfRangeError);
}

// A release carries a position too, so the pointer moves to (35,45) in frame 2 without a separate
// move. Frame 3 presses and releases button 1 at once, and must leave button 0 without an edge.
TEST_F(InputTest, PointerButtonsAndPosition) {
  script.pressPointer(0, {10, 20}).movePointer(1, {30, 40}).releasePointer(2, {35, 45});
  script.pressPointer(3, {1, 2}, 1).releasePointer(3, {1, 2}, 1);
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(0));
  EXPECT_TRUE(input.getMouseButton(0));
  EXPECT_EQ(input.mousePosition(), Vector3(10, 20, 0));
  frame();
  EXPECT_FALSE(input.getMouseButtonDown(0));
  EXPECT_TRUE(input.getMouseButton(0));
  EXPECT_EQ(input.pointerPosition(), Vector2(30, 40));
  frame();
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_FALSE(input.getMouseButton(0));
  EXPECT_EQ(input.pointerPosition(), Vector2(35, 45));
  frame();
  EXPECT_TRUE(input.getMouseButtonDown(1));
  EXPECT_TRUE(input.getMouseButtonUp(1));
  EXPECT_FALSE(input.getMouseButton(1));
  EXPECT_FALSE(input.getMouseButtonDown(0));
  EXPECT_EQ(input.pointerPosition(), Vector2(1, 2)) << "position stays until the pointer moves";
}

// Scrolls within a frame add up, 0.25 + 0.25 = 0.5, and the sum starts from zero again in the next
// frame.
TEST_F(InputTest, ScrollWheelAxisCountsOnlyThisFrame) {
  script.scroll(0, -0.1f).scroll(1, 0.25f).scroll(1, 0.25f);
  frame();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), -0.1f);
  frame();
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.5f);
  EXPECT_FLOAT_EQ(input.mouseScrollDelta().y, 0.5f);
  frame();
  EXPECT_EQ(input.getAxisRaw("Mouse ScrollWheel"), 0.0f);
}

// Touches are listed in the order they began, finger 7 at index 0 and finger 8 at index 1. An
// ended or cancelled touch stays listed for that one frame, with its last position, and is gone in
// the next.
TEST_F(InputTest, TouchPhasesFollowTheFinger) {
  script.beginTouch(0, 7, {5, 5}).beginTouch(1, 8, {50, 50});
  script.moveTouch(2, 7, {8, 9}).endTouch(3, 7, {10, 9}).cancelTouch(3, 8);
  script.beginTouch(5, 9, {1, 1}).endTouch(5, 9, {2, 1});

  frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.getTouch(0).fingerId, 7);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Began);
  frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Began);
  frame();
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Moved);
  EXPECT_EQ(input.getTouch(0).position, Vector2(8, 9));
  // The change since the frame before: (8,9) less (5,5).
  EXPECT_EQ(input.getTouch(0).deltaPosition, Vector2(3, 4));
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Stationary);
  frame();
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.getTouch(0).position, Vector2(10, 9));
  EXPECT_EQ(input.getTouch(1).phase, TouchPhase::Canceled);
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  frame();
  ASSERT_EQ(input.touchCount(), 1) << "a touch that starts and ends in one frame is reported once";
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Ended);
}

// Releases of things that were not held, key codes and buttons out of range, and moves of touches
// that did not begin must leave no state and no edges. beginFrame without a source opens the
// frame, and apply then feeds the events in directly. Asking for an out-of-range key gives false,
// whereas an out-of-range button throws.
TEST_F(InputTest, NonsenseFromTheSourceIsIgnored) {
  InputFrame bad;
  bad.keyUp(KeyCode::A);
  bad.keyDown(static_cast<KeyCode>(100000));
  bad.keyDown(KeyCode::None);
  bad.pointerDown(9, {1, 1});
  bad.pointerUp(0, {2, 2});
  bad.touchMove(3, {1, 1});
  bad.touchUp(4, {1, 1});
  input.beginFrame();
  input.apply(bad);
  EXPECT_FALSE(input.anyKey());
  EXPECT_FALSE(input.anyKeyDown());
  EXPECT_FALSE(input.getKeyUp(KeyCode::A));
  EXPECT_FALSE(input.getMouseButtonUp(0));
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.getKey(static_cast<KeyCode>(100000)));
}

// releaseAll acts within the current frame: the up edges show at once, without another beginFrame,
// and the touch becomes Canceled instead of Ended. The next frame clears both.
TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
  script.pressKey(0, KeyCode::LeftShift).pressPointer(0, {1, 1}).beginTouch(0, 1, {1, 1});
  frame();
  input.releaseAll();
  EXPECT_FALSE(input.getKey(KeyCode::LeftShift));
  EXPECT_TRUE(input.getKeyUp(KeyCode::LeftShift));
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_EQ(input.getTouch(0).phase, TouchPhase::Canceled);
  frame();
  EXPECT_EQ(input.touchCount(), 0);
  EXPECT_FALSE(input.getKeyUp(KeyCode::LeftShift));
}

// With no source there is nobody left to send the releases, so beginFrame makes them itself and
// reports the up edges for one frame. The pointer stays where it was.
TEST_F(InputTest, AFrameWithoutSourceReleasesWhatWasHeld) {
  script.pressKey(0, KeyCode::S).pressPointer(0, {3, 4});
  frame();
  input.beginFrame();
  EXPECT_FALSE(input.getKey(KeyCode::S));
  EXPECT_TRUE(input.getKeyUp(KeyCode::S));
  EXPECT_TRUE(input.getMouseButtonUp(0));
  EXPECT_EQ(input.pointerPosition(), Vector2(3, 4));
  input.beginFrame();
  EXPECT_FALSE(input.getKeyUp(KeyCode::S));
  EXPECT_FALSE(input.anyKey());
}

TEST(ScriptedInput, DragMovesEvenlyFrameByFrame) {
  ScriptedInput script;
  Input input;
  script.dragPointer(1, {0, 0}, 5, {0, 100});
  std::vector<Vector2> positions;
  std::vector<bool> held;
  while (!script.finished()) {
    input.beginFrame(script);
    positions.push_back(input.pointerPosition());
    held.push_back(input.getMouseButton(0));
  }
  // The drag presses in frame 1 and releases in frame 5, so 100 units are spread over four steps
  // of 25. Frame 0 comes before the press, and the button is already up in the frame that reaches
  // the end point.
  EXPECT_EQ(positions, (std::vector<Vector2>{{0, 0}, {0, 0}, {0, 25}, {0, 50}, {0, 75}, {0, 100}}));
  EXPECT_EQ(held, (std::vector<bool>{false, true, true, true, true, false}));
  EXPECT_EQ(script.nextFrame(), 6);
}

// Two polls play frames 0 and 1, so frame 1 is closed and frame 2 is the earliest that still
// accepts events. A drag that ends before it starts is refused as well.
TEST(ScriptedInput, RefusesFramesAlreadyPlayed) {
  ScriptedInput script;
  InputFrame frame;
  script.poll(frame);
  script.poll(frame);
  EXPECT_THROW(script.pressKey(1, KeyCode::A), ArgumentOutOfRangeError);
  EXPECT_THROW(script.dragPointer(4, {}, 3, {}), ArgumentOutOfRangeError);
  EXPECT_NO_THROW(script.pressKey(2, KeyCode::A));
  EXPECT_TRUE(frame.events().empty());
}

// Codes without an enumerator name are skipped, so the range may have gaps. Both spellings must
// lead back to the same key: the enumerator's, such as "PageUp", and the input name, such as "page
// down".
TEST(KeyCode, NamesRoundTrip) {
  int named = 0;
  for (int i = 1; i < kKeyCodeLimit; ++i) {
    const auto key = static_cast<KeyCode>(i);
    const std::string_view enumerator = toString(key);
    if (enumerator.empty()) continue;
    ++named;
    EXPECT_EQ(keyCodeFromName(enumerator), key) << enumerator;
    EXPECT_EQ(keyFromInputName(keyInputName(key)), key) << enumerator;
  }
  // A lower bound of 69 named keys, without which the loop would also pass if nearly every code
  // were skipped.
  EXPECT_GE(named, 26 + 10 + 12 + 21);
  const std::pair<KeyCode, const char*> names[] = {
      {KeyCode::K, "k"},
      {KeyCode::Alpha1, "1"},
      {KeyCode::Space, "space"},
      {KeyCode::Escape, "escape"},
      {KeyCode::Return, "return"},
      {KeyCode::PageDown, "page down"},
      {KeyCode::Home, "home"},
      {KeyCode::UpArrow, "up"},
      {KeyCode::LeftControl, "left ctrl"},
      {KeyCode::RightAlt, "right alt"},
      {KeyCode::F12, "f12"},
  };
  for (const auto& [key, name] : names) EXPECT_EQ(keyInputName(key), name);
  EXPECT_EQ(keyCodeFromName("PageUp"), KeyCode::PageUp);
  EXPECT_EQ(keyCodeFromName("pageup"), std::nullopt);
}

}  // namespace
}  // namespace pelmora::engine
