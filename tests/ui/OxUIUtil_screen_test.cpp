// OxUIUtil's screen-space operations against known cameras and canvases.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/Camera.h"
#include "engine/ui/ScrollRect.h"
#include "tests/engine/ui/UITestSupport.h"
#include "ui/OxUIUtil.h"

using namespace pelmora;

using namespace engine;
// Canvas points are compared to a hundredth of a unit.
static bool near(engine::Vector3 a, engine::Vector3 b) { return uitest::near(a, b, 1e-2f); }

namespace {

// Checks the conversion of world points to canvas points and the scroll position chosen for an
// item. WorldToUISpace takes a world point seen by the main camera to the canvas point that covers
// the same place on screen, with or without a UI camera. Its tests step a frame after changing
// cameras or the canvas and before converting. Expected values come from view geometry, from
// projecting the result back, or from the scroll formula worked by hand.
class ScreenSpace : public uitest::UIBench {
 protected:
  Camera& camera(const char* name, Vector3 position) {
    Camera& c = world.createObject(name).addComponent<Camera>();
    c.transform().setPosition(position);
    return c;
  }
};

TEST_F(ScreenSpace, WorldToUISpaceOnAnOverlayCanvas) {
  Camera& main = camera("Main", {0, 0, 0});  // 60 degrees, looking along +z, 400 x 300
  steps(1);
  // Straight ahead: the screen centre, which is the overlay canvas's centre.
  EXPECT_TRUE(near(OxUIUtil::WorldToUISpace(main, nullptr, *canvas, {0, 0, 10}), {200, 150, 0}));
  // One unit right at ten units: half-width of the view there is 10 tan 30° x 4/3.
  float halfWidth = 10 * std::tan(30 * kDeg2Rad) * (400.0f / 300.0f);
  // halfWidth is about 7.70 world units and spans 200 canvas units, so one unit to the right lands
  // about 26 from the centre, near x = 226.
  EXPECT_TRUE(
      near(OxUIUtil::WorldToUISpace(main, nullptr, *canvas, {1, 0, 10}), {200 + 200 / halfWidth, 150, 0}));
  canvas->setScaleFactor(2);
  steps(1);
  // The canvas is scaled, the screen point is not: the same world point on the canvas.
  EXPECT_TRUE(
      near(OxUIUtil::WorldToUISpace(main, nullptr, *canvas, {1, 0, 10}), {200 + 200 / halfWidth, 150, 0}));
}

TEST_F(ScreenSpace, WorldToUISpaceOnACameraCanvasCoversTheSameScreenPoint) {
  Camera& main = camera("Main", {0, 5, -10});
  main.transform().setEulerAngles({20, 0, 0});
  // The two cameras differ in position, tilt and projection, so using one in place of the other
  // would show up as a wrong point.
  Camera& uiCam = camera("UICamera", {100, 0, 0});
  uiCam.orthographic = true;
  uiCam.orthographicSize = 150;
  canvas->renderMode = RenderMode::ScreenSpaceCamera;
  canvas->worldCamera = Ref<Camera>(uiCam);
  canvas->planeDistance = 50;
  steps(1);
  for (Vector3 p : {Vector3{0, 0, 20}, Vector3{3, -1, 15}, Vector3{-4, 2, 30}}) {
    Vector3 onCanvas = OxUIUtil::WorldToUISpace(main, Ref<Camera>(uiCam), *canvas, p);
    // Both points go back to the screen, each through its own camera, and must meet at the same
    // pixel.
    Vector3 want = main.worldToScreenPoint(p), got = uiCam.worldToScreenPoint(onCanvas);
    EXPECT_NEAR(got.x, want.x, 0.05f);
    EXPECT_NEAR(got.y, want.y, 0.05f);
    EXPECT_NEAR(got.z, 50, 1e-3f);  // on the canvas plane
  }
}

TEST_F(ScreenSpace, WorldToUISpaceMissingThePlaneGivesTheCanvasOrigin) {
  Camera& main = camera("Main", {0, 0, 0});
  Camera& uiCam = camera("UICamera", {0, 0, -10});
  uiCam.orthographic = true;
  canvas->renderMode = RenderMode::WorldSpace;
  canvas->transform().setPosition({7, 8, 9});
  // The turn lays the plane's normal along x while the rays run along z, so they never cross it.
  // The canvas stands away from the world origin to tell its own position from a plain zero.
  canvas->transform().setEulerAngles({0, 90, 0});  // edge-on to the UI camera's parallel rays
  steps(1);
  EXPECT_TRUE(near(OxUIUtil::WorldToUISpace(main, Ref<Camera>(uiCam), *canvas, {1, 1, 10}), {7, 8, 9}));
}

TEST_F(ScreenSpace, AnchoredPositionIsTheViewportPointOverTheScaleFactor) {
  Camera& main = camera("Main", {0, 0, 0});
  canvas->setScaleFactor(2);
  // The point straight ahead is (0.5, 0.5) in the viewport, and halving gives 0.25. Screen pixels
  // over the scale factor would give (100, 75) instead.
  Vector2 v = OxUIUtil::GetAnchoredPositionFromWorldPosition(main, *canvas, {0, 0, 10});
  EXPECT_NEAR(v.x, 0.25f, 1e-4f);
  EXPECT_NEAR(v.y, 0.25f, 1e-4f);
}

// A 200 x 100 view over 1000 x 1000 content. Content and item are anchored and pivoted at the top
// left, so the item's anchored position is its top-left corner, with y negative going down.
class ScrollCenterTest : public uitest::UIBench {
 protected:
  void SetUp() override {
    UIBench::SetUp();
    RectTransform& view = rect("Scroll", {0, 0}, {200, 100});
    sr = &view.sceneObject().addComponent<ScrollRect>();
    content = &rect("Content", {0, 0}, {1000, 1000}, &view.transform());
    content->setPivot({0, 1});
    content->setAnchors({0, 1}, {0, 1});
    content->setAnchoredPosition({0, 0});
    sr->content = Ref<RectTransform>(*content);
    item = &rect("Item", {0, 0}, {40, 40}, &content->transform());
    item->setAnchors({0, 1}, {0, 1});
    item->setPivot({0, 1});
  }
  ScrollRect* sr = nullptr;
  RectTransform* content = nullptr;
  RectTransform* item = nullptr;
};

TEST_F(ScrollCenterTest, MissingItemChangesNothing) {
  // Values away from 0 and 1, so that a reset to either end would be noticed.
  sr->setNormalizedPosition({0.3f, 0.6f});
  Vector2 before = sr->normalizedPosition();
  OxUIUtil::ScrollCenter(*sr, content->sceneObject(), nullptr, true);
  EXPECT_NEAR(sr->normalizedPosition().x, before.x, 1e-4f);
  EXPECT_NEAR(sr->normalizedPosition().y, before.y, 1e-4f);
}

TEST_F(ScrollCenterTest, FollowsTheFormulaOnTheChosenAxisOnly) {
  item->setAnchoredPosition({450, -475});
  sr->setVerticalNormalizedPosition(0.25f);
  OxUIUtil::ScrollCenter(*sr, content->sceneObject(), Ref<SceneObject>(item->sceneObject()), false);
  // H = (100, 50), C = 1000, S = 40: P.x = 450 + 10; fx = 460 / 900; rx = 0.1.
  float fx = 460.0f / 900.0f;
  // H is half the view, 900 is C less H, and 0.1 is H over C. With fx near 0.511 the result is
  // 0.511 - 0.489 x 0.1, about 0.462.
  EXPECT_NEAR(sr->horizontalNormalizedPosition(), fx - (1 - fx) * 0.1f, 1e-3f);
  EXPECT_NEAR(sr->verticalNormalizedPosition(), 0.25f, 1e-3f);  // untouched
  OxUIUtil::ScrollCenter(*sr, content->sceneObject(), Ref<SceneObject>(item->sceneObject()), true);
  // P.y = -475 + 10; fy = 1 - clamp01(-465 / -950); ry = 0.05.
  float fy = 1 - 465.0f / 950.0f;
  // The share of the way down, 465 / 950 or about 0.489, is taken from 1, giving 0.511; adding
  // 0.511 x 0.05 makes about 0.536.
  EXPECT_NEAR(sr->verticalNormalizedPosition(), fy + fy * 0.05f, 1e-3f);
}

}  // namespace
