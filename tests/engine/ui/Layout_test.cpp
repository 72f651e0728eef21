// Layout groups: the grid's cells, rebuilds marked during a frame and run in its layout pass,
// immediate rebuilds, and driven properties.
#include <gtest/gtest.h>

#include "UITestSupport.h"
#include "engine/ui/LayoutGroup.h"

using namespace pelmora;

using namespace engine;
using uitest::near;

namespace {

class LayoutTest : public uitest::UIBench {
 protected:
  GridLayoutGroup& grid(Vector2 size, int children) {
    RectTransform& r = rect("Grid", {0, 0}, size);
    auto& g = r.sceneObject().addComponent<GridLayoutGroup>();
    for (int i = 0; i < children; ++i) rect("Cell" + std::to_string(i), {0, 0}, {10, 10}, &r.transform());
    return g;
  }
  /// Upper-left corner of a child relative to the grid's upper-left corner (y down).
  Vector2 cellOrigin(GridLayoutGroup& g, int i) {
    RectTransform& child = *RectTransform::of(g.transform().getChild(i).sceneObject());
    auto gc = g.rectTransform().worldCorners();
    auto cc = child.worldCorners();
    return {cc[1].x - gc[1].x, gc[1].y - cc[1].y};
  }
};

TEST_F(LayoutTest, GridFillsRowsFromTheUpperLeft) {
  GridLayoutGroup& g = grid({250, 300}, 5);
  g.setSpacing({10, 5});
  steps(1);
  // 250 wide fits two 100-wide cells with 10 between.
  EXPECT_TRUE(near(cellOrigin(g, 0), {0, 0}));
  EXPECT_TRUE(near(cellOrigin(g, 1), {110, 0}));
  EXPECT_TRUE(near(cellOrigin(g, 2), {0, 105}));
  EXPECT_TRUE(near(cellOrigin(g, 4), {0, 210}));
  EXPECT_FLOAT_EQ(g.preferredWidth(), 100 * 3 + 10 * 2);  // ceil(sqrt 5) = 3 columns
  EXPECT_FLOAT_EQ(g.minHeight(), 3 * 105 - 5);
}

TEST_F(LayoutTest, GridStartCornerAndAlignment) {
  GridLayoutGroup& g = grid({300, 300}, 2);
  g.setConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
  g.setConstraintCount(2);
  g.setStartCorner(GridLayoutGroup::Corner::LowerRight);
  g.childAlignment = TextAnchor::MiddleCenter;
  steps(1);
  // Two cells (200 x 100) centred: 50 in from the left, 100 down from the top; first on the right.
  EXPECT_TRUE(near(cellOrigin(g, 0), {150, 100}));
  EXPECT_TRUE(near(cellOrigin(g, 1), {50, 100}));
}

TEST_F(LayoutTest, ChangesDuringAFrameAreLaidOutInItsLayoutPass) {
  GridLayoutGroup& g = grid({300, 300}, 1);
  steps(1);
  g.setCellSize({50, 50});
  RectTransform& child = *RectTransform::of(g.transform().getChild(0).sceneObject());
  EXPECT_EQ(child.rect().size(), Vector2(100, 100));  // not yet
  steps(1);
  EXPECT_EQ(child.rect().size(), Vector2(50, 50));
}

TEST_F(LayoutTest, AddedChildTakesItsCellInTheNextLayoutPass) {
  GridLayoutGroup& g = grid({300, 300}, 1);
  steps(1);
  rect("Late", {77, 77}, {10, 10}, &g.transform());
  steps(1);
  EXPECT_TRUE(near(cellOrigin(g, 1), {100, 0}));
}

TEST_F(LayoutTest, ImmediateRebuildDoesNotWaitForTheFrame) {
  GridLayoutGroup& g = grid({300, 300}, 2);
  LayoutRebuilder::forceRebuildLayoutImmediate(g.rectTransform());
  EXPECT_TRUE(near(cellOrigin(g, 1), {100, 0}));
}

TEST_F(LayoutTest, LaidOutChildrenAreDrivenByTheGroup) {
  GridLayoutGroup& g = grid({300, 300}, 1);
  steps(1);
  RectTransform& child = *RectTransform::of(g.transform().getChild(0).sceneObject());
  EXPECT_EQ(child.drivenBy(), &g);
  EXPECT_TRUE(any(child.drivenProperties()));
}

TEST_F(LayoutTest, InactiveChildrenTakeNoCell) {
  GridLayoutGroup& g = grid({300, 300}, 3);
  g.transform().getChild(0).sceneObject().setActive(false);
  steps(1);
  EXPECT_TRUE(near(cellOrigin(g, 1), {0, 0}));
  EXPECT_TRUE(near(cellOrigin(g, 2), {100, 0}));
}

}  // namespace
