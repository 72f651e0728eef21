// UI rectangles: anchored placement against the parent's rectangle, stretching, edges, and the
// Transform staying in step both ways.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/core/Assets.h"

using namespace pelmora;

using namespace engine;
using uitest::near;

namespace {

class RectTransformTest : public uitest::UIBench {};

TEST_F(RectTransformTest, AnchoredPositionIsMeasuredFromTheAnchorReferencePoint) {
  RectTransform& parent = rect("Parent", {0, 0}, {200, 100});
  RectTransform& child = rect("Child", {10, 5}, {20, 20}, &parent.transform());
  // Anchors at the upper-right corner, pivot at the lower-left.
  child.setAnchors({1, 1}, {1, 1});
  child.setPivot({0, 0});
  // The helper placed the child before its anchors and pivot were changed; neither change alters
  // the anchored position. The local position moves instead: the anchor corner (100, 50) plus (10,
  // 5) gives (110, 55).
  EXPECT_TRUE(near(child.anchoredPosition(), {10, 5}));
  Vector3 lp = child.transform().localPosition();
  EXPECT_TRUE(near(Vector2{lp.x, lp.y}, {110, 55}));  // parent rect runs -100..100, -50..50
  // The rectangle is measured from the child's own pivot, so a lower-left pivot makes it start at
  // 0. A centred one would give -10..10.
  EXPECT_EQ(child.rect(), Rect(0, 0, 20, 20));
}

// With stretched anchors the size delta is added to the span between them: 200 - 20 = 180 and 100
// - 10 = 90. Widening the parent to 400 gives 380 without touching the child.
TEST_F(RectTransformTest, StretchedAnchorsFollowTheParentSize) {
  RectTransform& parent = rect("Parent", {0, 0}, {200, 100});
  RectTransform& child = rect("Child", {0, 0}, {-20, -10}, &parent.transform());
  child.setAnchors({0, 0}, {1, 1});
  EXPECT_EQ(child.rect().size(), Vector2(180, 90));
  parent.setSizeDelta({400, 100});
  EXPECT_EQ(child.rect().size(), Vector2(380, 90));
  // The delta of (-20, -10) is shared equally by opposite sides around the centred pivot, leaving
  // margins of 10 and 5. The upper offsets are negative because they point inward.
  EXPECT_TRUE(near(child.offsetMin(), {10, 5}));
  EXPECT_TRUE(near(child.offsetMax(), {-10, -5}));
}

TEST_F(RectTransformTest, ParentResizeKeepsChildrenAnchoredPositions) {
  RectTransform& parent = rect("Parent", {0, 0}, {200, 100});
  RectTransform& child = rect("Child", {-5, 0}, {20, 20}, &parent.transform());
  child.setAnchors({1, 0.5f}, {1, 0.5f});
  RectTransform& grandchild = rect("Grand", {3, 4}, {5, 5}, &child.transform());
  parent.setSizeDelta({300, 100});
  EXPECT_TRUE(near(child.anchoredPosition(), {-5, 0}));
  // The right edge moves from 100 to 150, so local x goes from 95 to 150 - 5 = 145. The
  // grandchild's parent keeps its size, so its own placement is unaffected.
  EXPECT_NEAR(child.transform().localPosition().x, 145, 1e-3f);
  EXPECT_TRUE(near(grandchild.anchoredPosition(), {3, 4}));
}

// The anchor sits at the parent's lower-left corner, (-100, -50). A local position of (-90, -40)
// is therefore read back as (10, 10), and z is carried over as it is.
TEST_F(RectTransformTest, MovingTheTransformIsReadBackAsAnchoredPosition) {
  RectTransform& parent = rect("Parent", {0, 0}, {200, 100});
  RectTransform& child = rect("Child", {0, 0}, {20, 20}, &parent.transform());
  child.setAnchors({0, 0}, {0, 0});
  child.transform().setLocalPosition({-90, -40, 7});
  EXPECT_TRUE(near(child.anchoredPosition(), {10, 10}));
  EXPECT_TRUE(near(child.anchoredPosition3D(), {10, 10, 7}));
}

// Each call settles one axis and leaves the other alone. Left: 100 + 30 = 130, and 50 wide reaches
// 180. Top: 200 - 10 = 190, and 40 high reaches down to 150. Corner 0 is the lower left and corner
// 2 the upper right.
TEST_F(RectTransformTest, InsetFromEdgesPlacesByPivot) {
  RectTransform& parent = rect("Parent", {0, 0}, {200, 100});
  RectTransform& child = rect("Child", {0, 0}, {20, 20}, &parent.transform());
  child.setInsetAndSizeFromParentEdge(RectTransform::Edge::Left, 30, 50);
  child.setInsetAndSizeFromParentEdge(RectTransform::Edge::Top, 10, 40);
  auto c = child.worldCorners();
  // Canvas centre (200, 150); parent spans x 100..300, y 100..200.
  EXPECT_TRUE(near(c[0], {130, 150, 0}));
  EXPECT_TRUE(near(c[2], {180, 190, 0}));
}

TEST_F(RectTransformTest, SceneFileValuesApplyTogetherWhateverTheKeyOrder) {
  // The root must be in place before the load, because the scene is named by a path relative to
  // it.
  Assets::setRoot(PELMORA_TEST_DATA);
  world.loadScene("Scenes/UIRects", true);
  SceneObject* child = world.find("Root/Child");
  ASSERT_NE(child, nullptr);
  RectTransform* r = RectTransform::of(*child);
  ASSERT_NE(r, nullptr);
  EXPECT_TRUE(near(r->anchoredPosition(), {-10, 20}));
  Vector3 lp = child->transform().localPosition();
  // Root is 300 x 100 with centred pivot; anchors at the right edge, pivot (1, 0.5).
  EXPECT_TRUE(near(Vector2{lp.x, lp.y}, {140, 20}));
  Assets::setRoot("");
}

TEST_F(RectTransformTest, CopyingLeavesTheOriginalWhereItWas) {
  // A cell anchored to its panel's corner, copied into a template of another size: that copy's
  // placement is still to be written (templates run no hooks). Copying it must not write it.
  SceneObject& panel = world.createTemplateObject("Panel");
  panel.addComponent<RectTransform>().setSizeDelta({200, 100});
  SceneObject& cell = world.createTemplateObject("Cell", &panel.transform());
  RectTransform& cr = cell.addComponent<RectTransform>();
  cr.setAnchors({1, 1}, {1, 1});
  cr.setAnchoredPosition({1, 2});
  SceneObject& holder = world.createTemplateObject("Holder");
  holder.addComponent<RectTransform>().setSizeDelta({50, 50});
  // In the 200 x 100 panel the cell belongs at (101, 52), but in the 50 x 50 holder the same
  // anchored position means (26, 27). That difference is what the copy still has to have written.
  Ref<SceneObject> pending = world.instantiate(cell, &holder.transform());
  ASSERT_TRUE(pending);
  // Both places are taken before any further copying, so the comparisons at the end show whether
  // copying wrote to its source.
  const Vector3 cellPlace = cell.transform().localPosition(),
                pendingPlace = pending->transform().localPosition();
  // Runs once for a settled source and once for the one still pending. The canvas is a parent of
  // another size, so the copies are compared by anchored position, which must carry over, and not
  // by local position.
  for (const SceneObject* original : {&cell, pending.get()}) {
    Ref<SceneObject> copy = world.instantiate(*original, &canvas->transform());
    ASSERT_TRUE(copy);
    EXPECT_TRUE(near(RectTransform::of(*copy)->anchoredPosition(), {1, 2})) << original->name();
  }
  EXPECT_EQ(cell.transform().localPosition(), cellPlace);
  EXPECT_EQ(pending->transform().localPosition(), pendingPlace);
  EXPECT_TRUE(near(RectTransform::of(*pending)->anchoredPosition(), {1, 2}));
}

}  // namespace
