// The pointer event system: front-most raycast target, handlers up the hierarchy, clicks as
// down and up on the same handler, enter / exit, drags, and button clicks bound in scene files.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"

using namespace pelmora;

using namespace engine;

namespace {

// Both kinds of event and other components' hooks can go into this one list, so a test compares
// the whole order of calls rather than separate counts.
struct Journal : Component, IPointerDownHandler, IPointerUpHandler, IPointerClickHandler {
  std::vector<std::string> lines;
  std::string lastHit;
  void onPointerDown(PointerEventData&) override { lines.push_back("down"); }
  void onPointerUp(PointerEventData&) override { lines.push_back("up"); }
  void onPointerClick(PointerEventData& e) override {
    lines.push_back("click");
    // The raycast may have hit nothing, so the reference is tested before its name is read. The
    // name is that of the object under the pointer, which can be a child of the one holding this
    // component.
    lastHit = e.pointerCurrentRaycast.gameObject ? e.pointerCurrentRaycast.gameObject->name() : "";
  }
};

struct Hover : Component, IPointerEnterHandler, IPointerExitHandler {
  int enters = 0, exits = 0;
  void onPointerEnter(PointerEventData&) override { ++enters; }
  void onPointerExit(PointerEventData&) override { ++exits; }
};

// Counting begin, drag and end apart lets a test demand exactly one begin and one end while
// leaving the number of moves between them open.
struct Dragger : Component, IBeginDragHandler, IDragHandler, IEndDragHandler {
  int begins = 0, drags = 0, ends = 0;
  void onBeginDrag(PointerEventData&) override { ++begins; }
  void onDrag(PointerEventData&) override { ++drags; }
  void onEndDrag(PointerEventData&) override { ++ends; }
};

class PointerEventsTest : public uitest::UIBench {};

// Both images are centred on (200, 150), so the later sibling covers the earlier one there. Hits
// come front-most first, and clearing raycastTarget drops an image from the list without hiding
// what lies behind it.
TEST_F(PointerEventsTest, RaycastFindsTheFrontMostTarget) {
  Image& back = image("Back", {0, 0}, {200, 200});
  Image& front = image("Front", {0, 0}, {50, 50});
  auto hits = ui().raycastAll({200, 150});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), &front.sceneObject());
  EXPECT_EQ(hits[1].gameObject.get(), &back.sceneObject());
  front.raycastTarget = false;
  hits = ui().raycastAll({200, 150});
  ASSERT_EQ(hits.size(), 1u);
  EXPECT_EQ(hits[0].gameObject.get(), &back.sceneObject());
  // Back spans x 100..300 and y 50..250, so (10, 10) misses both images and the result is empty.
  EXPECT_TRUE(ui().raycastAll({10, 10}).empty());
}

// Popup is made first and would lie behind Later by sibling order alone. The nested canvas with
// its own sorting order of 5 lifts it to the front of the hit list.
TEST_F(PointerEventsTest, OverrideSortingCanvasComesInFrontOfLaterSiblings) {
  Image& popup = image("Popup", {0, 0}, {50, 50});
  Canvas& nested = popup.sceneObject().addComponent<Canvas>();
  nested.overrideSorting = true;
  nested.sortingOrder = 5;
  Image& later = image("Later", {0, 0}, {50, 50});
  auto hits = ui().raycastAll({200, 150});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].gameObject.get(), &popup.sceneObject());
  EXPECT_EQ(hits[1].gameObject.get(), &later.sceneObject());
}

// Label has no handler of its own, so press, release and click all climb to the Journal on Panel.
// The event still names Label as the object hit, which keeps the hit and the handler distinct.
TEST_F(PointerEventsTest, ClickGoesToTheNearestHandlerUpTheHierarchy) {
  Image& panel = image("Panel", {0, 0}, {200, 200});
  Journal& j = panel.sceneObject().addComponent<Journal>();
  Image& child = image("Label", {0, 0}, {50, 50}, &panel.transform());
  tap(0, centreOf(child.rectTransform()));
  steps(3);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"down", "up", "click"}));
  EXPECT_EQ(j.lastHit, "Label");
}

// Pointer handlers see the frame's input before anything else runs in it: a component whose
// start is still pending and every onUpdate come after the click.
TEST_F(PointerEventsTest, PointerEventsRunBeforePendingStartsAndUpdates) {
  // Writes into the Journal's own list, so pointer events and lifecycle hooks share one order. The
  // pointer must be set before the next step, since both hooks use it without a null test.
  struct Logger : Component {
    std::vector<std::string>* lines = nullptr;
    void onStart() override { lines->push_back("start"); }
    void onUpdate() override { lines->push_back("update"); }
  };
  Image& target = image("Target", {0, 0}, {100, 100});
  Journal& j = target.sceneObject().addComponent<Journal>();
  // The press belongs to frame 0 and the release to frame 1. Late is created between the two
  // steps, so its start is still pending when the release and its click are handled.
  script.pressPointer(0, centreOf(target.rectTransform()));
  script.releasePointer(1, centreOf(target.rectTransform()));
  steps(1);
  world.createObject("Late").addComponent<Logger>().lines = &j.lines;
  steps(1);
  EXPECT_EQ(j.lines, (std::vector<std::string>{"down", "up", "click", "start", "update"}));
}

// A spans x 60..140 and B spans 260..340, so press and release land on different handlers. The up
// goes to the handler that took the press, and B, which never saw a down, gets nothing at all.
TEST_F(PointerEventsTest, ReleaseOverAnotherHandlerIsUpWithoutClick) {
  Image& a = image("A", {-100, 0}, {80, 80});
  Image& b = image("B", {100, 0}, {80, 80});
  Journal& ja = a.sceneObject().addComponent<Journal>();
  Journal& jb = b.sceneObject().addComponent<Journal>();
  script.pressPointer(0, centreOf(a.rectTransform()));
  script.releasePointer(2, centreOf(b.rectTransform()));
  steps(4);
  EXPECT_EQ(ja.lines, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(jb.lines.empty());
}

// Both events are scripted for frame 0 and only one step runs. The press must therefore be handled
// in full before the release of the same frame, or no click could follow.
TEST_F(PointerEventsTest, PressAndReleaseInOneFrameClicks) {
  Button& b = button("Button", {0, 0}, {100, 40});
  int clicks = 0;
  b.onClick.add([&] { ++clicks; });
  script.pressPointer(0, {200, 150});
  script.releasePointer(0, {200, 150});
  steps(1);
  EXPECT_EQ(clicks, 1);
}

TEST_F(PointerEventsTest, NonInteractableButtonDoesNotClick) {
  Button& b = button("Button", {0, 0}, {100, 40});
  int clicks = 0;
  b.onClick.add([&] { ++clicks; });
  b.setInteractable(false);
  tap(0, {200, 150});
  steps(3);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(b.currentState(), Selectable::State::Disabled);
}

TEST_F(PointerEventsTest, ButtonTintFollowsHoverAndPress) {
  Button& b = button("Button", {0, 0}, {100, 40});
  // With no fade the tint reaches its target in the frame of the state change; otherwise the exact
  // colour comparisons below would meet a half-blended value.
  b.colors.fadeDuration = 0;
  Image& img = *b.sceneObject().getComponent<Image>();
  script.movePointer(0, {200, 150});
  script.pressPointer(1, {200, 150});
  // This runs frame 0, which only moves the pointer over the button. The press waits for frame 1,
  // so highlighted and pressed can be checked one after the other.
  steps(1);
  EXPECT_EQ(img.tint(), b.colors.highlightedColor);
  steps(1);
  EXPECT_EQ(img.tint(), b.colors.pressedColor);
  EXPECT_EQ(img.color, Color::white());  // the tint never replaces the colour
}

TEST_F(PointerEventsTest, HeldButtonTintsNormalWhileThePointerIsAwayAndPressedWhenItIsBack) {
  Button& b = button("Button", {0, 0}, {100, 40});
  b.colors.fadeDuration = 0;
  Image& img = *b.sceneObject().getComponent<Image>();
  script.movePointer(0, {200, 150});
  script.pressPointer(1, {200, 150});
  script.movePointer(2, {20, 20});    // still held, off the button
  script.movePointer(3, {200, 150});  // back on it
  // Frames 0 and 1 bring the hover and the press. Each later step then runs one move: off the
  // button in frame 2, back in frame 3. The button spans x 150..250 and y 130..170, so (20, 20) is
  // well outside.
  steps(2);
  ASSERT_EQ(img.tint(), b.colors.pressedColor);
  steps(1);
  // Leaving while held gives Normal, not Highlighted, yet the press is kept: coming back restores
  // Pressed without a new press event.
  EXPECT_EQ(b.currentState(), Selectable::State::Normal);
  EXPECT_EQ(img.tint(), b.colors.normalColor);
  steps(1);
  EXPECT_EQ(b.currentState(), Selectable::State::Pressed);
  EXPECT_EQ(img.tint(), b.colors.pressedColor);
}

// Panel spans x 150..250 and y 100..200, and Child x 190..210 and y 140..160. Moving onto the
// child counts as being inside the panel too, so going from child to panel at (230, 150) adds
// neither an exit nor a second enter.
TEST_F(PointerEventsTest, EnterAndExitFollowThePointer) {
  Image& panel = image("Panel", {0, 0}, {100, 100});
  Hover& h = panel.sceneObject().addComponent<Hover>();
  Image& child = image("Child", {0, 0}, {20, 20}, &panel.transform());
  script.movePointer(0, {10, 10});
  script.movePointer(1, {200, 150});  // over the child: the panel stays entered
  script.movePointer(2, {230, 150});  // panel only
  script.movePointer(3, {10, 10});
  steps(4);
  (void)child;
  EXPECT_EQ(h.enters, 1);
  EXPECT_EQ(h.exits, 1);
}

TEST_F(PointerEventsTest, DragBeyondThresholdTakesThePressAway) {
  Image& view = image("View", {0, 0}, {300, 200});
  Dragger& d = view.sceneObject().addComponent<Dragger>();
  Button& b = button("Item", {0, 0}, {100, 40}, &view.transform());
  int clicks = 0;
  b.onClick.add([&] { ++clicks; });
  // The pointer travels 50 units upward and ends at y 200, still inside View (y 50..250) but above
  // the button (y 130..170). The press starts on the button, while the drag goes to the Dragger on
  // its parent.
  script.dragPointer(0, {200, 150}, 5, {200, 200});
  steps(7);
  EXPECT_EQ(d.begins, 1);
  // Only a lower bound is asked for, because the number of drag calls depends on when the movement
  // passes the threshold.
  EXPECT_GE(d.drags, 1);
  EXPECT_EQ(d.ends, 1);
  EXPECT_EQ(clicks, 0);
}

// The exception must be caught inside the frame: if it left steps, the test would end there as a
// failure. Its message has to appear in the last captured log line.
TEST_F(PointerEventsTest, FailingHandlerIsLoggedAndTheFrameGoesOn) {
  struct Bad : Component, IPointerClickHandler {
    void onPointerClick(PointerEventData&) override { throw std::runtime_error("broken"); }
  };
  Image& img = image("Bad", {0, 0}, {100, 100});
  img.sceneObject().addComponent<Bad>();
  LogCapture capture;
  tap(0, {200, 150});
  steps(3);
  // Stops the test here when nothing was logged, since calling back on an empty list is undefined.
  ASSERT_FALSE(capture.lines().empty());
  EXPECT_NE(capture.lines().back().text.find("broken"), std::string::npos);
}

}  // namespace

// A target for button bindings in scene files.
struct ClickTarget : Component {
  int clicks = 0;
  float last = 0;
  void OnClickRestart() { ++clicks; }
  void SetValue(float v) { last = v; }
};
// Scene files bind to these registered strings, so renaming one breaks the scenes that use it.
// NoSuchMethod is deliberately absent from the list, which the load error test depends on.
PELMORA_COMPONENT(ClickTarget, "ClickTarget") {
  t.method("OnClickRestart", &ClickTarget::OnClickRestart);
  t.method("SetValue", &ClickTarget::SetValue);
}

namespace {

// The asset root is set through a static call and outlives any one world, so it is set for each
// test and changed back afterwards.
class ButtonSceneTest : public uitest::UIBench {
 protected:
  void SetUp() override {
    UIBench::SetUp();
    Assets::setRoot(PELMORA_TEST_DATA);
  }
  void TearDown() override { Assets::setRoot(""); }
};

TEST_F(ButtonSceneTest, ClickRunsTheMethodBoundInTheSceneFile) {
  world.loadScene("Scenes/UIButton", true);
  SceneObject* target = world.find("Target");
  ASSERT_NE(target, nullptr);
  auto* t = target->getComponent<ClickTarget>();
  // Uses up frame 0, so the tap scripted for frame 1 meets a scene that has already run once.
  steps(1);
  tap(1, {200, 150});
  steps(3);
  EXPECT_EQ(t->clicks, 1);
  // No code here passes 2.5, so the value must come from the argument stored with the binding. One
  // click thus runs both bound methods.
  EXPECT_FLOAT_EQ(t->last, 2.5f);
}

// A bad binding fails at load, not at the first click. The message must give the file, the place
// of the entry (index 0 of onClick) and the method name, enough to find the mistake in the scene.
TEST_F(ButtonSceneTest, UnknownBoundMethodIsALoadErrorNamingThePath) {
  try {
    world.loadScene("Scenes/UIButtonBadMethod", true);
    FAIL() << "expected an AssetError";
  } catch (const AssetError& e) {
    std::string m = e.what();
    EXPECT_NE(m.find("UIButtonBadMethod.json"), std::string::npos) << m;
    EXPECT_NE(m.find("onClick/0"), std::string::npos) << m;
    EXPECT_NE(m.find("NoSuchMethod"), std::string::npos) << m;
  }
}

// The binding's target lies under the copied canvas, so the copy must point at its own Target. A
// reference kept as it was would make the copied button act on the original.
TEST_F(ButtonSceneTest, CopiedButtonCallsTheCopiedTarget) {
  world.loadScene("Scenes/UIButton", true);
  SceneObject* canvasObj = world.find("UICanvas");
  ASSERT_NE(canvasObj, nullptr);
  SceneObject& copy = *world.instantiate(*canvasObj);
  auto* button = copy.getComponentInChildren<Button>();
  ASSERT_NE(button, nullptr);
  // Guards the index below, and shows that both bindings survived the copy.
  ASSERT_EQ(button->onClick.calls().size(), 2u);
  EXPECT_TRUE(button->onClick.calls()[0].target.get()->transform().isChildOf(copy.transform()));
}

}  // namespace
