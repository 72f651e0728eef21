// SceneHelper's UI operations: grids, button-like objects, side-by-side placement, immediate
// layout rebuilds and the sorting layer of a dropdown's open list.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/Collider2D.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/LifetimeComponents.h"
#include "foundation/SceneHelper.h"

using namespace pelmora;

using namespace engine;

namespace {

// Fixture for the UI tests: a fresh world with a screen of fixed size and one canvas, under which
// the helpers place their rectangles, images and grids. The world owns everything the helpers
// return, so tests keep plain references and pointers. Layout and deferred destruction take effect
// in world.step, unless a test asks for an immediate rebuild or leaves playing mode.
class SceneHelperUI : public ::testing::Test {
 protected:
  // Runs before each test body. The fixed screen size keeps results independent of the machine,
  // and the canvas has to exist before rect is called without a parent.
  void SetUp() override {
    world.system<RenderSystem>().setScreenSize(400, 300);
    canvas = &world.createObject("Canvas").addComponent<Canvas>();
  }
  // A null parent means the canvas, not the top of the scene, so the rectangle always ends up
  // below some given transform.
  RectTransform& rect(const std::string& name, Vector2 size, Transform* parent = nullptr) {
    auto& r = world.createObject(name, parent ? parent : &canvas->transform()).addComponent<RectTransform>();
    r.setSizeDelta(size);
    return r;
  }
  Image& image(const std::string& name, Transform* parent = nullptr) {
    return rect(name, {10, 10}, parent).sceneObject().addComponent<Image>();
  }
  GridLayoutGroup& grid() { return rect("Grid", {300, 300}).sceneObject().addComponent<GridLayoutGroup>(); }
  static std::vector<std::string> names(const Transform& t) {
    std::vector<std::string> out;
    for (Transform* c : t.children()) out.push_back(c->sceneObject().name());
    return out;
  }

  World world;
  // Set in SetUp and owned by the world; it is null only until then.
  Canvas* canvas = nullptr;
};

// The passed widths are 100 and 50, while b is really 80 wide. That gap separates the two
// functions: b moves from 55 to 70, a shift of 15, which is half of the 30 between 80 and 50. The
// differing y values show that only x is written.
TEST_F(SceneHelperUI, LayoutAandBFigures) {
  RectTransform& a = rect("A", {100, 30});
  RectTransform& b = rect("B", {80, 30});
  a.setAnchoredPosition({0, 12});
  b.setAnchoredPosition({0, -7});
  SceneHelper::layoutAandB(a, b, 100, 50, 10);
  EXPECT_FLOAT_EQ(a.anchoredPosition().x, -35);
  EXPECT_FLOAT_EQ(b.anchoredPosition().x, 55);
  EXPECT_FLOAT_EQ(a.anchoredPosition().y, 12);
  EXPECT_FLOAT_EQ(b.anchoredPosition().y, -7);
  SceneHelper::layoutAandBleft(a, b, 100, 50, 10);
  EXPECT_FLOAT_EQ(a.anchoredPosition().x, -35);
  EXPECT_FLOAT_EQ(b.anchoredPosition().x, 70);  // by b's own width, 80
  EXPECT_THROW(SceneHelper::layoutAandB(a, nullptr, 1, 1, 1), MissingReferenceError);
}

// Colouring and collider switching reach differently far. Images are recoloured at any depth as
// long as they are active, but only the collider on the given object itself is switched. Enabling
// paints white and does not bring back an earlier colour, so a tinted button loses its tint after
// one off and on cycle.
TEST_F(SceneHelperUI, SetEnableGreysActiveImagesAndSwitchesTheOwnCollider) {
  Image& root = image("Button");
  Image& child = image("Icon", &root.transform());
  Image& hidden = image("Hidden", &root.transform());
  Image& deep = image("Deep", &child.transform());
  // Switched off before the call, so it has to keep its green.
  hidden.sceneObject().setActive(false);
  auto& ownCollider = root.sceneObject().addComponent<BoxCollider2D>();
  auto& childCollider = child.sceneObject().addComponent<BoxCollider2D>();
  child.color = {1, 0, 0, 1};
  hidden.color = {0, 1, 0, 1};
  SceneHelper::SetEnable(root.sceneObject(), false);
  const Color grey{0.5f, 0.5f, 0.5f, 1};
  EXPECT_EQ(root.color, grey);
  EXPECT_EQ(child.color, grey);
  EXPECT_EQ(deep.color, grey);
  EXPECT_EQ(hidden.color, Color(0, 1, 0, 1));
  EXPECT_FALSE(ownCollider.enabled());
  EXPECT_TRUE(childCollider.enabled());
  SceneHelper::SetEnable(root.sceneObject(), true);
  EXPECT_EQ(child.color, Color::white());  // the earlier tint is gone
  EXPECT_TRUE(ownCollider.enabled());
  EXPECT_THROW(SceneHelper::SetEnable(nullptr, true), MissingReferenceError);
}

// When hiding, the enable argument is ignored: it is true here, yet the red tint and the disabled
// collider stay as they were. Both are updated by the second call, which shows the object.
TEST_F(SceneHelperUI, InvalidateBtnHidingTouchesNothingElse) {
  Image& root = image("Button");
  root.color = {1, 0, 0, 1};
  auto& collider = root.sceneObject().addComponent<BoxCollider2D>();
  // Starts disabled so that an enable applied during hiding would be noticed.
  collider.setEnabled(false);
  SceneHelper::InvalidateBtn(root.sceneObject(), false, true);
  EXPECT_FALSE(root.sceneObject().activeSelf());
  EXPECT_EQ(root.color, Color(1, 0, 0, 1));
  EXPECT_FALSE(collider.enabled());
  SceneHelper::InvalidateBtn(root.sceneObject(), true, true);
  EXPECT_TRUE(root.sceneObject().activeSelf());
  EXPECT_EQ(root.color, Color::white());
  EXPECT_TRUE(collider.enabled());
}

// Attaching to a grid resets local position and scale but leaves the rotation, here 30 degrees
// about z. The addChild that takes a parent object resets the rotation as well, so the two
// overloads are not interchangeable.
TEST_F(SceneHelperUI, GridChildrenAreAttachedCleanAndDestroyedWithTheGrid) {
  GridLayoutGroup& g = grid();
  SceneObject& loose = world.createObject("Loose");
  loose.transform().setLocalScale({3, 3, 3});
  loose.transform().setPosition({50, 60, 70});
  loose.transform().setEulerAngles({0, 0, 30});
  SceneHelper::addChild(g, loose.transform());
  EXPECT_EQ(loose.transform().parent(), &g.transform());
  EXPECT_EQ(loose.transform().localScale(), Vector3::one());
  EXPECT_EQ(loose.transform().localPosition(), Vector3::zero());
  EXPECT_NEAR(loose.transform().eulerAngles().z, 30, 1e-3f);
  SceneHelper::addChild(g, nullptr);  // nothing
  rect("Other", {10, 10}, &g.transform());
  SceneHelper::destroyAllChilds(g);
  EXPECT_FALSE(loose.activeSelf());
  world.step(0.1);
  EXPECT_EQ(g.transform().childCount(), 0);
}

TEST_F(SceneHelperUI, FillGridWithPrefabSkipsCopiesThatDestroyThemselvesWhileMade) {
  GridLayoutGroup& g = grid();
  SceneObject& prefab = world.createTemplateObject("Cell");
  prefab.addComponent<OxDestroyOnAwake>();
  world.setPlaying(false);  // destroy acts at once: the copy is gone inside instantiation
  std::vector<std::string> items{"a", "b"};
  int calls = 0;
  // The init callback must not see a copy that is already gone, so the counter has to stay at 0
  // even though there are two items.
  SceneHelper::FillGridWithPrefab(g, items, prefab, [&](SceneObject&, const std::string&) { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(g.transform().childCount(), 0);
}

// Three fills run on the same grid, and each adds to what is there: Existing stays first and
// nothing is cleared. Callers who want a fresh grid have to empty it beforehand.
TEST_F(SceneHelperUI, FillGridWithPrefabCopiesPerItemInOrder) {
  GridLayoutGroup& g = grid();
  rect("Existing", {10, 10}, &g.transform());
  SceneObject& prefab = world.createTemplateObject("Cell");
  prefab.addComponent<RectTransform>();
  // A scale other than 1 makes the reset visible. The check sits inside the init callback, so the
  // copy must be back at scale 1 before init is called.
  prefab.transform().setLocalScale({2, 2, 2});
  std::vector<std::string> none;
  // With no items the callback must never run, and the existing child remains.
  SceneHelper::FillGridWithPrefab(g, none, prefab, [](SceneObject&, const std::string&) { FAIL(); });
  EXPECT_EQ(names(g.transform()), std::vector<std::string>{"Existing"});
  std::vector<std::string> items{"a", "b", "c"};
  SceneHelper::FillGridWithPrefab(g, items, prefab, [](SceneObject& copy, const std::string& item) {
    EXPECT_EQ(copy.transform().localScale(), Vector3::one());
    copy.setName(item);
  });
  EXPECT_EQ(names(g.transform()), (std::vector<std::string>{"Existing", "a", "b", "c"}));
  // A failing init ends the fill; the copies made so far stay.
  EXPECT_THROW(SceneHelper::FillGridWithPrefab(g, items, prefab,
                                               [](SceneObject& copy, const std::string& item) {
                                                 copy.setName("x" + item);
                                                 // Item a is finished and b is renamed before the
                                                 // throw, so c is never copied. The count goes from 4
                                                 // to 6.
                                                 if (item == "b") throw std::runtime_error("bad item");
                                               }),
               std::runtime_error);
  EXPECT_EQ(g.transform().childCount(), 6);
  world.step(0.1);  // the grid lays the copies out
  // Index 5 is the copy whose init threw. It is still an ordinary cell that the grid positions.
  auto* last = RectTransform::of(g.transform().getChild(5).sceneObject());
  EXPECT_EQ(last->drivenBy(), &g);
}

// No step is taken between the call and the check. The child starts at 10 x 10 and takes the 100 x
// 100 cell of a grid left at its defaults, so the layout must have run inside the call.
TEST_F(SceneHelperUI, RebuildLayoutSafeLaysOutAtOnce) {
  GridLayoutGroup& g = grid();
  RectTransform& a = rect("A", {10, 10}, &g.transform());
  SceneHelper::rebuildLayoutSafe(g.rectTransform());
  EXPECT_EQ(a.rect().size(), Vector2(100, 100));
  SceneHelper::rebuildLayoutSafe(nullptr);
}

// The layer is requested before any list exists, and the first step passes with nothing to change.
// After show, the list's canvas begins on Default and is switched in the next step, so it spends
// the time until then on the old layer.
TEST_F(SceneHelperUI, DropdownListCanvasGetsTheLayerEveryFrame) {
  RectTransform& body = rect("Dropdown", {160, 30});
  body.sceneObject().addComponent<Image>();
  Dropdown& dd = body.sceneObject().addComponent<Dropdown>();
  RectTransform& templ = rect("Template", {160, 90}, &body.transform());
  templ.sceneObject().setActive(false);
  dd.templateRect = Ref<RectTransform>(templ);
  dd.options = {"One"};
  SceneHelper::showDropdownOnLayer(dd, "Popup");
  world.step(0.02);
  dd.show();
  Canvas* list = dd.list()->getComponent<Canvas>();
  EXPECT_EQ(list->sortingLayerName, "Default");
  world.step(0.02);
  EXPECT_EQ(list->sortingLayerName, "Popup");
  // Overwritten from outside to prove that the layer is assigned again on later frames and not
  // just once when the list opens.
  list->sortingLayerName = "UI";
  world.step(0.02);
  EXPECT_EQ(list->sortingLayerName, "Popup");
  // Deactivated, the dropdown's sequence stops; shown again, nothing runs until asked.
  body.sceneObject().setActive(false);
  body.sceneObject().setActive(true);
  dd.show();
  world.step(0.02);
  // The list is fetched again because the earlier pointer came from the previous opening.
  EXPECT_EQ(dd.list()->getComponent<Canvas>()->sortingLayerName, "Default");
}

// An inactive dropdown and a null one are both accepted silently. There is no value to compare, so
// the test passes when neither the calls nor the following step throw.
TEST_F(SceneHelperUI, ShowDropdownOnLayerOnAnInactiveDropdownDoesNothing) {
  RectTransform& body = rect("Dropdown", {160, 30});
  Dropdown& dd = body.sceneObject().addComponent<Dropdown>();
  body.sceneObject().setActive(false);
  SceneHelper::showDropdownOnLayer(dd, "Popup");
  SceneHelper::showDropdownOnLayer(nullptr, "Popup");
  world.step(0.02);
  SUCCEED();
}

}  // namespace
