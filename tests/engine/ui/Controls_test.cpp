// Scroll views, dropdowns and the colour blocks of selectables.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "UITestSupport.h"
#include "engine/base/Errors.h"
#include "engine/core/SceneFile.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

using namespace pelmora;

using namespace engine;

namespace {

class ControlsTest : public uitest::UIBench {};

// The content is larger than the view by 200 across and 400 down, and a normalized position is the
// share of that travel. With pivot and anchors at the top left, position 0, 0 shows the top, which
// is vertical 1. Vertical 0 therefore moves the content up to y = 400, and horizontal 0.5 moves it
// left to x = -100.
TEST_F(ControlsTest, ScrollRectNormalizedPositionsMoveTheContent) {
  RectTransform& view = rect("View", {0, 0}, {100, 100});
  ScrollRect& sr = view.sceneObject().addComponent<ScrollRect>();
  RectTransform& content = rect("Content", {0, 0}, {300, 500}, &view.transform());
  content.setPivot({0, 1});
  content.setAnchors({0, 1}, {0, 1});
  content.setAnchoredPosition({0, 0});
  sr.content = Ref<RectTransform>(content);
  EXPECT_NEAR(sr.horizontalNormalizedPosition(), 0, 1e-4f);
  EXPECT_NEAR(sr.verticalNormalizedPosition(), 1, 1e-4f);
  sr.setVerticalNormalizedPosition(0);
  EXPECT_NEAR(content.anchoredPosition().y, 400, 1e-3f);
  EXPECT_NEAR(sr.verticalNormalizedPosition(), 0, 1e-4f);
  sr.setHorizontalNormalizedPosition(0.5f);
  EXPECT_NEAR(content.anchoredPosition().x, -100, 1e-3f);
  // Moving one axis must leave the other where it was.
  EXPECT_NEAR(sr.verticalNormalizedPosition(), 0, 1e-4f);
}

TEST_F(ControlsTest, SettingANormalizedPositionRaisesTheChangeOnceWithTheNewValue) {
  RectTransform& view = rect("View", {0, 0}, {100, 100});
  ScrollRect& sr = view.sceneObject().addComponent<ScrollRect>();
  RectTransform& content = rect("Content", {0, 0}, {300, 500}, &view.transform());
  content.setPivot({0, 1});
  content.setAnchors({0, 1}, {0, 1});
  content.setAnchoredPosition({0, 0});
  sr.content = Ref<RectTransform>(content);
  std::vector<Vector2> seen;
  sr.onValueChanged.add([&](Vector2 v) { seen.push_back(v); });
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<Vector2> want;
  };
  // The cases run in this order on one scroll view, each starting where the last one ended, so
  // reordering them changes what is expected. The last repeats the position already reached, 1, 0,
  // and must raise nothing.
  const Case cases[] = {
      {"both axes",
       [&] {
         sr.setNormalizedPosition({0.5f, 0.25f});
       },
       {{0.5f, 0.25f}}},
      {"one axis of the pair unchanged",
       [&] {
         sr.setNormalizedPosition({0.5f, 0.75f});
       },
       {{0.5f, 0.75f}}},
      {"vertical", [&] { sr.setVerticalNormalizedPosition(0); }, {{0.5f, 0}}},
      {"horizontal", [&] { sr.setHorizontalNormalizedPosition(1); }, {{1, 0}}},
      {"where it is already",
       [&] {
         sr.setNormalizedPosition({1, 0});
       },
       {}},
  };
  for (const Case& k : cases) {
    // The listener stays attached across cases, so its record is emptied before each one.
    seen.clear();
    k.set();
    // Checking the count first catches a setter that raises once per axis, and keeps the loop
    // below from indexing past the expected values.
    ASSERT_EQ(seen.size(), k.want.size()) << k.what;
    for (std::size_t i = 0; i < seen.size(); ++i) {
      EXPECT_NEAR(seen[i].x, k.want[i].x, 1e-4f) << k.what;
      EXPECT_NEAR(seen[i].y, k.want[i].y, 1e-4f) << k.what;
    }
  }
}

TEST_F(ControlsTest, ScrollRectDragIsClampedToTheContent) {
  Image& view = image("View", {0, 0}, {100, 100});
  ScrollRect& sr = view.sceneObject().addComponent<ScrollRect>();
  RectTransform& content = rect("Content", {0, 0}, {100, 300}, &view.transform());
  content.setPivot({0.5f, 1});
  content.setAnchors({0.5f, 1}, {0.5f, 1});
  content.setAnchoredPosition({0, 0});
  sr.content = Ref<RectTransform>(content);
  // The content is as wide as the view, so vertical is the direction with travel: 300 - 100 = 200.
  sr.horizontal = false;
  // The pointer moves up 40 pixels, of which 10 are used up by the threshold, leaving y = 30.
  script.dragPointer(0, {200, 150}, 4, {200, 190});
  steps(6);
  // The drag starts once past the threshold, so the first 10 pixels do not scroll.
  EXPECT_NEAR(content.anchoredPosition().y, 30, 1e-3f);
  // This drag continues from y = 30 and is scripted to begin at 7, after the six steps already
  // run. Its 250 pixels of movement would carry the content far beyond the 200 of travel, so it
  // has to stop there.
  script.dragPointer(7, {200, 150}, 11, {200, 400});
  steps(6);
  EXPECT_NEAR(content.anchoredPosition().y, 200, 1e-3f);  // the bottom end shows, no further
}

// The argument is pasted in as raw JSON, not quoted, so a caller can pass an object or a value of
// the wrong type, such as an array.
std::string buttonWithColors(const std::string& colors) {
  return R"({"objects": [{"name": "B", "components": [{"type": "Button", "colors": )" + colors + "}]}]}";
}

TEST_F(ControlsTest, ASceneSetsTheNamedEntriesOfAColourBlockAndKeepsTheRest) {
  auto roots = scenefile::readText(
      world, buttonWithColors(R"({"pressedColor": "#ff000080", "colorMultiplier": 2, "fadeDuration": 0.5})"),
      "Colors.json");
  ASSERT_EQ(roots.size(), 1u);
  const ColorBlock& b = roots[0]->getComponent<Button>()->colors;
  EXPECT_EQ(b.pressedColor.r, 1);
  EXPECT_EQ(b.pressedColor.g, 0);
  // The last two hex digits are alpha: 80 is 128 of 255, about 0.502.
  EXPECT_NEAR(b.pressedColor.a, 128 / 255.0f, 1e-6f);
  EXPECT_EQ(b.colorMultiplier, 2);
  EXPECT_EQ(b.fadeDuration, 0.5f);
  // An entry the scene does not name is compared with a default-built block, so the test holds if
  // the default colour changes.
  EXPECT_EQ(b.normalColor.g, ColorBlock{}.normalColor.g);
  for (SceneObject* r : roots) world.destroyImmediate(*r);
}

TEST_F(ControlsTest, ABadColourBlockIsALoadErrorNamingTheEntry) {
  // Each message starts with the asset name and the path of the faulty value, with array positions
  // counted from 0. When one entry is at fault, the path ends in its key.
  const struct {
    const char* colors;
    const char* error;
  } cases[] = {
      {"[1, 2]", "Colors.json: /objects/0/components/0/colors: expected an object of colours"},
      {R"({"glowColor": "#ffffff"})",
       "Colors.json: /objects/0/components/0/colors/glowColor: unknown colour block entry \"glowColor\""},
      {R"({"fadeDuration": "slow"})",
       "Colors.json: /objects/0/components/0/colors/fadeDuration: expected a number"},
  };
  for (const auto& c : cases) {
    try {
      (void)scenefile::readText(world, buttonWithColors(c.colors), "Colors.json");
      ADD_FAILURE() << c.colors << " read";
    } catch (const AssetError& e) {
      // The expected text is compared as a prefix, so the message may carry further detail after
      // it.
      EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.error).size()), c.error) << e.what();
    }
  }
}

class DropdownTest : public uitest::UIBench {
 protected:
  // Builds the hierarchy a dropdown needs: a caption, and a template holding one item with its own
  // image and label. The options are set last, and the caption is filled in by a later frame, so
  // callers run a step before they read it.
  Dropdown& make() {
    Image& body = image("Dropdown", {0, 100}, {160, 30});
    Dropdown& dd = body.sceneObject().addComponent<Dropdown>();
    Text& caption = rect("Label", {0, 0}, {160, 30}, &body.transform()).sceneObject().addComponent<Text>();
    dd.captionText = Ref<Text>(caption);
    RectTransform& templ = rect("Template", {0, -60}, {160, 90}, &body.transform());
    RectTransform& item = rect("Item", {0, 30}, {160, 30}, &templ.transform());
    item.sceneObject().addComponent<Image>();
    rect("Item Label", {0, 0}, {160, 30}, &item.transform()).sceneObject().addComponent<Text>();
    // The template is a pattern for the list and must not show or take clicks itself, so it is
    // switched off once its children are in place.
    templ.sceneObject().setActive(false);
    dd.templateRect = Ref<RectTransform>(templ);
    dd.options = {"Red", "Green", "Blue"};
    return dd;
  }
};

TEST_F(DropdownTest, ClickOpensTheListOnItsOwnCanvasAndAnItemChooses) {
  Dropdown& dd = make();
  // -1 is not a valid option index, so a value of 1 at the end proves that the listener ran.
  int changed = -1;
  dd.onValueChanged.add([&](int v) { changed = v; });
  steps(1);
  EXPECT_EQ(dd.captionText->text, "Red");
  // The dropdown is placed 100 above the centre of the 400x300 screen, so its middle is at 200,
  // 250.
  tap(1, {200, 250});
  steps(2);
  ASSERT_TRUE(dd.isExpanded());
  Canvas* listCanvas = dd.list()->getComponent<Canvas>();
  ASSERT_NE(listCanvas, nullptr);
  EXPECT_TRUE(listCanvas->overrideSorting);
  EXPECT_EQ(listCanvas->sortingOrder, Dropdown::kListSortingOrder);
  // The canvas is also found by searching down from the dropdown, which shows that the list is
  // created beneath it.
  EXPECT_EQ(dd.sceneObject().getComponentInChildren<Canvas>(), listCanvas);
  // Items stack downwards from the template's item: Green is the second row.
  SceneObject* green = nullptr;
  // The items are looked up by name, which contains the option's text, so the test does not depend
  // on how many other children the list has.
  for (Transform* t : dd.list()->transform().children())
    if (t->sceneObject().name().find("Green") != std::string::npos) green = &t->sceneObject();
  ASSERT_NE(green, nullptr);
  // The centre is read from the laid-out item, which requires the steps after the first tap to
  // have run already.
  tap(3, centreOf(*RectTransform::of(*green)));
  steps(3);
  EXPECT_EQ(dd.value(), 1);
  EXPECT_EQ(changed, 1);
  EXPECT_EQ(dd.captionText->text, "Green");
  EXPECT_FALSE(dd.isExpanded());
}

TEST_F(DropdownTest, ClickOutsideTheListClosesItThroughTheBlocker) {
  Dropdown& dd = make();
  steps(1);
  // Opening through show() leaves the tap below as the sole pointer input in this test.
  dd.show();
  ASSERT_TRUE(dd.isExpanded());
  tap(1, {10, 10});
  steps(3);
  EXPECT_FALSE(dd.isExpanded());
  // Closing from outside must not choose anything, so the value stays at the first option.
  EXPECT_EQ(dd.value(), 0);
}

}  // namespace
