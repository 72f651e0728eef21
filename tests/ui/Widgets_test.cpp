// Widgets: press-and-hold timings, the flipbook, and the scaled grid's rebuilds.
#include <gtest/gtest.h>

#include "engine/ui/Selectable.h"
#include "tests/engine/ui/UITestSupport.h"
#include "ui/ScaledGridLayoutGroup.h"
#include "ui/UIImageAnimation.h"
#include "ui/UIPressButton.h"

using namespace pelmora;

using namespace engine;

namespace {

// Drives the UI widgets through whole world steps and checks the results by frame index and by
// geometry. The press-button tests script a pointer press and release, step the world and compare
// the frames on which the click event fired. The flipbook tests step time and watch which sprite
// the image shows, and the grid tests run a layout pass and read the child rectangles back. Input
// has to be scripted before the steps that play it, and child positions are read after a step
// because layout runs there.
class PressButton : public uitest::UIBench {
 protected:
  void SetUp() override {
    UIBench::SetUp();
    Image& img = image("Hold", {0, 0}, {100, 50});
    button = &img.sceneObject().addComponent<Button>();
    press = &img.sceneObject().addComponent<UIPressButton>();
    press->button = Ref<Button>(button);
    // Subtracting one lines the world's count up with the script's frame numbers, so a release
    // scripted for frame 12 is logged as 12.
    press->onClickEvent.add(
        [this] { clickFrames.push_back(static_cast<int>(world.time().frameCount()) - 1); });
  }
  /// Holds from frame 0 to `releaseFrame` at `dt` per frame, releasing at `releaseAt`.
  void hold(int releaseFrame, double dt, Vector2 releaseAt = {200, 150}) {
    script.pressPointer(0, {200, 150});
    script.releasePointer(releaseFrame, releaseAt);
    // Frames 0 to releaseFrame take releaseFrame + 1 steps; the extra one would expose a click
    // that arrives late.
    steps(releaseFrame + 2, dt);
  }
  Button* button = nullptr;
  UIPressButton* press = nullptr;
  std::vector<int> clickFrames;  // frame index of each click, 0 = the press frame
};

TEST_F(PressButton, ShortTapClicksOnceOnRelease) {
  hold(12, 1.0 / 60);  // 0.2 s
  EXPECT_EQ(clickFrames, std::vector<int>{12});
}

TEST_F(PressButton, NonInteractableButtonSendsNothing) {
  button->setInteractable(false);
  hold(12, 1.0 / 60);
  EXPECT_TRUE(clickFrames.empty());
  clickFrames.clear();
  // Assigning in place drops the old events but keeps the address the world was given, so the
  // source needs no second registration.
  script = ScriptedInput();
  hold(60, 1.0 / 60);
  EXPECT_TRUE(clickFrames.empty());
}

// The pointer leaves at frame 5 and the hold lasts 20 frames, about 0.33 s. That is short of the
// 0.5 s where repeats begin, so the single click comes from the release.
TEST_F(PressButton, ReleasedOffTheButtonStillClicksOnce) {
  script.movePointer(5, {10, 10});
  hold(20, 1.0 / 60, {10, 10});
  EXPECT_EQ(clickFrames, std::vector<int>{20});
}

TEST_F(PressButton, HoldAtSixtyFramesPerSecondRepeatsEveryThirdFrame) {
  hold(60, 1.0 / 60);  // one second
  ASSERT_GE(clickFrames.size(), 2u);
  // The first repeat once the hold reaches 0.5 s (frame 29 has 30 frames of hold behind it).
  double first = (clickFrames[0] + 1) / 60.0;
  // The tolerance of one and a half frames accepts a first click on frame 28, 29 or 30.
  EXPECT_NEAR(first, 0.5, 1.5 / 60);
  for (std::size_t i = 1; i < clickFrames.size(); ++i) EXPECT_EQ(clickFrames[i] - clickFrames[i - 1], 3) << i;
  EXPECT_LT(clickFrames.back(), 60);  // nothing on release
  // Clicks on frames 29, 32 and so on to 59 make 11; a start one frame later still gives 10.
  EXPECT_GE(clickFrames.size(), 10u);
}

// Three frames at 60 per second are 0.05 s, half of one frame here, yet a long frame yields one
// click and not two to catch up.
TEST_F(PressButton, HoldAtTenFramesPerSecondRepeatsEveryFrame) {
  hold(15, 0.1);  // 1.5 s
  ASSERT_FALSE(clickFrames.empty());
  EXPECT_NEAR((clickFrames[0] + 1) * 0.1, 0.5, 0.1 + 1e-6);
  for (std::size_t i = 1; i < clickFrames.size(); ++i) EXPECT_EQ(clickFrames[i] - clickFrames[i - 1], 1);
  EXPECT_EQ(clickFrames.back(), 14);
}

class Flipbook : public uitest::UIBench {};

TEST_F(Flipbook, CyclesThroughTheSpritesAtTheFrameTime) {
  Image& img = image("Anim", {0, 0}, {10, 10});
  auto& anim = img.sceneObject().addComponent<UIImageAnimation>();
  anim.image = Ref<Image>(img);
  // The test owns the sprites; growing the vector moves the pointers and not the sprites, so the
  // references in the list stay valid.
  std::vector<std::unique_ptr<Sprite>> frames;
  for (int i = 0; i < 3; ++i) {
    frames.push_back(Sprite::create(std::make_shared<Texture>(2, 2)));
    anim.sprites.push_back(Ref<Sprite>(*frames.back()));
  }
  // A step of 0.01 s is shorter than the 0.1 s frame time, so the first sprite is still showing
  // and serves as the baseline. Changes recorded below therefore start at index 1.
  steps(1, 0.01);
  EXPECT_EQ(img.sprite.get(), frames[0].get());
  std::vector<int> shown;
  std::vector<double> changeTimes;
  const Sprite* last = img.sprite.get();
  for (int f = 0; f < 60; ++f) {
    world.step(1.0 / 60);
    if (img.sprite.get() != last) {
      last = img.sprite.get();
      for (int i = 0; i < 3; ++i)
        if (frames[i].get() == last) shown.push_back(i);
      changeTimes.push_back(world.time().timeAsDouble());
    }
  }
  ASSERT_GE(shown.size(), 5u);
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), (std::vector<int>{1, 2, 0, 1, 2}));
  // 0.1 s is six frames at this rate, and a change is seen at frame ends, so a gap may be a frame
  // off.
  for (std::size_t i = 1; i < changeTimes.size(); ++i)
    EXPECT_NEAR(changeTimes[i] - changeTimes[i - 1], 0.1, 1.5 / 60);
}

TEST_F(Flipbook, EmptySpriteListLeavesTheImageAlone) {
  Image& img = image("Anim", {0, 0}, {10, 10});
  auto& anim = img.sceneObject().addComponent<UIImageAnimation>();
  anim.image = Ref<Image>(img);
  steps(20);
  EXPECT_FALSE(img.sprite);
}

class ScaledGrid : public uitest::UIBench {
 protected:
  ScaledGridLayoutGroup& grid(Vector2 size, int n) {
    RectTransform& r = rect("Grid", {0, 0}, size);
    auto& g = r.sceneObject().addComponent<ScaledGridLayoutGroup>();
    // The 10 x 10 size is a marker: the layout should replace it, so finding it later means no
    // layout ran.
    for (int i = 0; i < n; ++i) rect("Item" + std::to_string(i), {0, 0}, {10, 10}, &r.transform());
    return g;
  }
  /// A child's pivot (its centre) relative to the grid's upper-left corner, y down; and its size.
  std::pair<Vector2, Vector2> child(ScaledGridLayoutGroup& g, int i) {
    RectTransform& c = *RectTransform::of(g.transform().getChild(i).sceneObject());
    Rect gr = g.rectTransform().rect();
    Vector3 p = c.transform().localPosition();  // in the grid's space
    // Both the position and the rectangle's edges are measured from the grid's pivot, so the
    // subtraction cancels it: in a 1000-high grid a child at y 0 gives 500 - 0 = 500.
    return {{p.x - gr.xMin(), gr.yMax() - p.y}, c.rect().size()};
  }
};

TEST_F(ScaledGrid, AtTheReferenceSizeCellsStretchAndChildrenKeepTheCellSize) {
  canvas->setScaleFactor(0.25f);  // room for a 1000 x 1000 grid on the 400 x 300 screen
  ScaledGridLayoutGroup& g = grid({1000, 1000}, 4);
  steps(1);
  EXPECT_FLOAT_EQ(g.preferredWidth(), 200);
  EXPECT_FLOAT_EQ(g.minWidth(), 100);
  for (int i = 0; i < 4; ++i) {
    auto [pos, size] = child(g, i);
    EXPECT_NEAR(pos.x, 125 + 250 * i, 1e-2f) << i;  // cells 250 x 1000 from x = 250 i
    EXPECT_NEAR(pos.y, 500, 1e-2f);
    EXPECT_EQ(size, Vector2(100, 100));
  }
}

// The grid is half its reference size and the factor applies twice: 100 * 0.5 * 0.5 = 25.
TEST_F(ScaledGrid, AtHalfSizeChildrenAreScaledTwice) {
  ScaledGridLayoutGroup& g = grid({500, 500}, 4);
  steps(1);
  for (int i = 0; i < 4; ++i) {
    auto [pos, size] = child(g, i);
    EXPECT_NEAR(pos.x, 62.5f + 125 * i, 1e-2f) << i;  // cells 125 wide
    EXPECT_EQ(size, Vector2(25, 25));
  }
  // Another rebuild lands on the same sizes.
  g.cellSize({100.0f, 100.0f});
  g.spacing({0.0f, 0.0f});
  // Changing the reference height and restoring it brings new layouts with real changes. If a
  // scaled size were fed back in, 25 would shrink to 6.25.
  g.defaultGridSize({1000, 1000.5f});
  steps(1);
  g.defaultGridSize({1000, 1000});
  steps(1);
  EXPECT_EQ(child(g, 0).second, Vector2(25, 25));
}

TEST_F(ScaledGrid, UpperRightFlipCountsFromTheFullColumnCount) {
  canvas->setScaleFactor(0.25f);
  ScaledGridLayoutGroup& g = grid({1000, 1000}, 4);
  g.startCorner(ScaledGridLayoutGroup::Corner::UpperRight);
  steps(1);
  // cx = 10: the first child goes to column 9 of cells 250 wide.
  EXPECT_NEAR(child(g, 0).first.x, 250 * 9 + 125, 1e-2f);
  EXPECT_NEAR(child(g, 1).first.x, 250 * 8 + 125, 1e-2f);
}

TEST_F(ScaledGrid, ConstraintCountBelowOneLaysOutAsOne) {
  ScaledGridLayoutGroup& g = grid({500, 500}, 3);
  g.constraint(ScaledGridLayoutGroup::Constraint::FixedColumnCount);
  g.constraintCount(0);
  // The setter keeps the 0 as given; the layout treats it as one column, so three children make
  // three rows of 500 / 3.
  EXPECT_EQ(g.constraintCount(), 0);
  steps(1);
  EXPECT_NEAR(child(g, 2).first.y, child(g, 0).first.y + 500.0f / 3 * 2, 1e-2f);
}

}  // namespace
