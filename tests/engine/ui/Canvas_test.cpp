// Canvas geometry and the canvas scaler's factor.
#include <gtest/gtest.h>

#include <cmath>

#include "UITestSupport.h"
#include "engine/platform/Screen.h"

using namespace pelmora;

using namespace engine;
using uitest::near;

namespace {

class CanvasTest : public uitest::UIBench {};

TEST_F(CanvasTest, OverlayCanvasCoversTheScreenInScaledUnits) {
  canvas->setScaleFactor(2);
  canvas->updateGeometry();
  RectTransform& rt = canvas->rectTransform();
  // The canvas rect is in canvas units: the bench's 400x300 screen over a factor of 2 gives
  // 200x150. World corners stay in pixels, with corner 0 at the bottom left and corner 2 at the
  // top right.
  EXPECT_EQ(rt.rect().size(), Vector2(200, 150));
  auto c = rt.worldCorners();
  EXPECT_TRUE(near(c[0], {0, 0, 0}));
  EXPECT_TRUE(near(c[2], {400, 300, 0}));
}

TEST_F(CanvasTest, ScreenResizeIsPickedUpInTheLayoutPass) {
  RectTransform& corner = rect("Corner", {-10, -10}, {20, 20});
  corner.setAnchors({1, 1}, {1, 1});
  // The test never calls updateGeometry itself, so the frame run by steps(1) has to bring the new
  // size in. The corner's centre sits 10 units inside the top right and half its size is 10, so
  // its edge lands exactly on 800, 600.
  world.system<RenderSystem>().setScreenSize(800, 600);
  steps(1);
  auto c = corner.worldCorners();
  EXPECT_TRUE(near(c[2], {800, 600, 0}));
}

TEST_F(CanvasTest, ScalerFactorByMode) {
  CanvasScaler& s = canvas->sceneObject().addComponent<CanvasScaler>();
  s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  // At 540x1920 the width ratio is 540/1080 = 0.5 and the height ratio 1920/1920 = 1. Match 0
  // takes the width, match 1 the height, and 0.5 their geometric mean, sqrt(0.5 * 1). Expand takes
  // the smaller ratio and Shrink the larger.
  s.referenceResolution = {1080, 1920};
  struct Case {
    Vector2 screen;
    float match;
    CanvasScaler::ScreenMatchMode mode;
    float want;
  } cases[] = {
      {{540, 960}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f},
      {{540, 1920}, 0, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f},
      {{540, 1920}, 1, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1.0f},
      {{540, 1920}, 0.5f, CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, std::sqrt(0.5f)},
      {{540, 1920}, 0, CanvasScaler::ScreenMatchMode::Expand, 0.5f},
      {{540, 1920}, 0, CanvasScaler::ScreenMatchMode::Shrink, 1.0f},
  };
  for (const Case& c : cases) {
    s.matchWidthOrHeight = c.match;
    s.screenMatchMode = c.mode;
    EXPECT_NEAR(s.scaleFor(c.screen), c.want, 1e-5f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  s.scaleFactor = 1.5f;
  // scaleFor just returns a factor, while applyScale writes it to the canvas.
  s.applyScale();
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1.5f);
}

// A notch and a home indicator: the overlay canvas, so every anchored button, lies inside the
// uncovered part of the screen; without insets it covers the whole screen again.
TEST_F(CanvasTest, OverlayCanvasKeepsToTheScreensSafeArea) {
  RectTransform& corner = rect("Corner", {-10, -10}, {20, 20});
  corner.setAnchors({1, 1}, {1, 1});
  world.system<RenderSystem>().setScreenSize(800, 600);
  Screen::setSafeInsets({.left = 30, .top = 40, .right = 10, .bottom = 20});
  steps(1);
  auto c = canvas->rectTransform().worldCorners();
  // Insets are in pixels from each edge and y grows upwards, so the area runs from 30, 20 to 800 -
  // 10 = 790, 600 - 40 = 560.
  EXPECT_TRUE(near(c[0], {30, 20, 0}));
  EXPECT_TRUE(near(c[2], {790, 560, 0}));
  EXPECT_TRUE(near(corner.worldCorners()[2], {790, 560, 0}));

  Screen::setSafeInsets({});
  steps(1);
  EXPECT_TRUE(near(corner.worldCorners()[2], {800, 600, 0}));
}

TEST(ScreenSafeArea, BadOrOversizedInsetsNeverGiveANegativeArea) {
  // Negative, NaN and infinite insets count as 0. Left and right of 300 together exceed the 400
  // pixels of width, so the area shrinks to zero width at x = 200.
  struct Case {
    ScreenInsets insets;
    Rect want;
  } cases[] = {
      {{}, {0, 0, 400, 300}},
      {{.left = -5, .top = NAN, .right = INFINITY, .bottom = 10}, {0, 10, 400, 290}},
      {{.left = 300, .top = 0, .right = 300, .bottom = 0}, {200, 0, 0, 300}},
  };
  for (const Case& c : cases) {
    Screen::setSafeInsets(c.insets);
    const Rect r = Screen::safeArea(400, 300);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.width, c.want.width);
    EXPECT_EQ(r.height, c.want.height);
  }
  // The insets are static state that outlives a test, so they are cleared for the tests that
  // follow.
  Screen::setSafeInsets({});
}

TEST_F(CanvasTest, NonPositiveScaleFactorsAreIgnored) {
  canvas->setScaleFactor(0);
  canvas->setScaleFactor(-1);
  EXPECT_FLOAT_EQ(canvas->scaleFactor(), 1);
}

TEST_F(CanvasTest, SortingLayerValueFollowsProjectSettings) {
  canvas->sortingLayerName = "Popup";
  EXPECT_EQ(canvas->sortingLayerValue(), 2);
  canvas->sortingLayerName = "NoSuchLayer";
  // An unknown layer name falls back to value 0 instead of failing.
  EXPECT_EQ(canvas->sortingLayerValue(), 0);
}

}  // namespace
