// The window stack: registration by activation, back-key order, "dimmed" clicks, custom close
// steps and closing everything at once.
#include <gtest/gtest.h>

#include "tests/engine/ui/UITestSupport.h"
#include "ui/UIWindowBase.h"
#include "ui/UIWindowManager.h"

using namespace pelmora;

using namespace engine;

namespace {

/// A window whose close step can be replaced, as derived windows do.
class TestWindow : public UIWindowBase {
 public:
  // With the close step replaced, the window stays active after DestroyWindow() unless `f`
  // deactivates it.
  void setCustomClose(std::function<void()> f) { onDestroy = std::move(f); }
  bool closing() const { return destoyingWindow; }
};

class WindowStack : public uitest::UIBench {
 protected:
  void SetUp() override {
    UIBench::SetUp();
    UIWindowManager::OnEditorInit();
  }
  // Adding the component registers the window at once, with no step needed, so the order of these
  // calls is the stack order.
  TestWindow& window(const std::string& name) {
    Image& backdrop = image(name, {0, 0}, {400, 300});
    auto& w = backdrop.sceneObject().addComponent<TestWindow>();
    w.onDestroyEvent.add([this, name] { log.push_back(name + ".destroyed"); });
    return w;
  }
  UIWindowManager& manager() { return *UIWindowManager::instance(); }
  void pressEscape(int frame) { script.tapKey(frame, KeyCode::Escape); }
  std::vector<std::string> log;
};

TEST_F(WindowStack, BackKeyClosesTheLastEnabledFirstThenRunsEscape) {
  TestWindow& a = window("A");
  TestWindow& b = window("B");
  int escapes = 0, closedAll = 0;
  manager().onEscapeEvent.add([&] { ++escapes; });
  manager().onCloseAllWindowEvent.add([&] {
    ++closedAll;
    log.push_back("all closed");
  });
  EXPECT_EQ(manager().Count(), 2);
  // Two steps play the tap's frame and the one after it, so the following taps are scripted for
  // frames 2 and 4.
  pressEscape(0);
  steps(2);
  EXPECT_FALSE(b.sceneObject().activeSelf());
  EXPECT_TRUE(a.sceneObject().activeSelf());
  pressEscape(2);
  steps(2);
  EXPECT_FALSE(a.sceneObject().activeSelf());
  EXPECT_EQ(escapes, 0);
  // The stack is empty by now, so this third tap reaches the escape event instead of a window.
  pressEscape(4);
  steps(2);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(closedAll, 1);
  // The last close: the stack empties first, then the window's own event.
  EXPECT_EQ(log, (std::vector<std::string>{"B.destroyed", "all closed", "A.destroyed"}));
}

TEST_F(WindowStack, TheManagerMadeOnDemandIsNamedForItsClassAlone) {
  EXPECT_EQ(manager().sceneObject().name(), "(singleton) UIWindowManager");
  EXPECT_EQ(manager().typeName(), "UIWindowManager");
}

// The all-closed event belongs to closing the last window; an empty stack alone does not raise it.
TEST_F(WindowStack, BackKeyWithNoWindowRunsOnlyEscape) {
  int escapes = 0, closedAll = 0;
  manager().onEscapeEvent.add([&] { ++escapes; });
  manager().onCloseAllWindowEvent.add([&] { ++closedAll; });
  pressEscape(0);
  steps(2);
  EXPECT_EQ(escapes, 1);
  EXPECT_EQ(closedAll, 0);
}

TEST_F(WindowStack, OnlyAHitNamedExactlyDimmedCloses) {
  TestWindow& w = window("Popup");
  // This child covers the whole screen and is created first, so the two later siblings lie over
  // it. The panel spans x 150 to 250 and takes the click at 200; "Dimmed" spans 330 to 370 and
  // takes the one at 350. At {20, 20} neither is in the way.
  Image& dimmed = image("dimmed", {0, 0}, {400, 300}, &w.transform());
  Image& panel = image("Panel", {0, 0}, {100, 100}, &w.transform());
  Image& almost = image("Dimmed", {150, 0}, {40, 40}, &w.transform());
  script.pressPointer(0, {200, 150}).releasePointer(1, {200, 150});  // the panel
  script.pressPointer(2, {350, 150}).releasePointer(3, {350, 150});  // "Dimmed"
  steps(4);
  EXPECT_TRUE(w.sceneObject().activeSelf());
  script.pressPointer(4, {20, 20}).releasePointer(5, {20, 20});  // the backdrop
  steps(2);
  EXPECT_FALSE(w.sceneObject().activeSelf());
  EXPECT_EQ(manager().Count(), 0);
  (void)dimmed, (void)panel, (void)almost;
}

TEST_F(WindowStack, CustomCloseKeepsTheWindowOnTopAndRunsOnce) {
  TestWindow& w = window("Custom");
  int custom = 0;
  w.setCustomClose([&] { ++custom; });
  steps(1);  // the start hook clears the closing flag; close after it
  w.DestroyWindow();
  // The closing flag set by the first call turns this one away, so neither the custom step nor the
  // destroyed event runs again.
  w.DestroyWindow();
  EXPECT_EQ(custom, 1);
  EXPECT_EQ(log, (std::vector<std::string>{"Custom.destroyed"}));
  // The custom step left the object active, and a window leaves the stack when it is deactivated.
  EXPECT_EQ(manager().Count(), 1);
  // Frame 0 was already played by the single step above.
  pressEscape(1);
  steps(2);
  EXPECT_EQ(custom, 1);  // still closing: the back key reaches it and does nothing
  // Deactivating the object both unregisters the window and clears its closing flag, which is what
  // lets it close a second time below.
  w.sceneObject().setActive(false);
  EXPECT_EQ(manager().Count(), 0);
  EXPECT_FALSE(w.closing());
  w.sceneObject().setActive(true);
  w.DestroyWindow();
  EXPECT_EQ(custom, 2);  // shown again, it can be closed again
}

TEST_F(WindowStack, CleanUpClosesOldestFirstWithoutTheAllClosedEvent) {
  window("A");
  TestWindow& b = window("B");
  window("C");
  int closedAll = 0;
  manager().onCloseAllWindowEvent.add([&] { ++closedAll; });
  // Destroying the object outright takes B off the stack without its destroyed event, so the log
  // has no entry for it. D joins afterwards and still closes last, the reverse of the back key's
  // order.
  world.destroyImmediate(b.sceneObject());
  window("D");
  manager().CleanUp();
  EXPECT_EQ(log, (std::vector<std::string>{"A.destroyed", "C.destroyed", "D.destroyed"}));
  EXPECT_EQ(closedAll, 0);
  EXPECT_EQ(manager().Count(), 0);
}

TEST_F(WindowStack, StartEventRunsBeforeTheFirstFrame) {
  TestWindow& w = window("W");
  int started = 0;
  // Adding the listener after the component is early enough, since the start hook waits for the
  // first step. Three steps show that it runs once and not per frame.
  w.onStartEvent.add([&] { ++started; });
  steps(3);
  EXPECT_EQ(started, 1);
}

}  // namespace
