// CanvasScalerSetter: width or height match by the screen's aspect, applied on size changes only.
#include "ui/CanvasScalerSetter.h"

#include <gtest/gtest.h>

#include "tests/engine/ui/UITestSupport.h"

using namespace pelmora;

using namespace engine;

namespace {

// Checks which match value the setter writes into a CanvasScaler on the same object, and when it
// writes. The screen size comes from the render system, and the setter runs through a direct
// Setting call or through world frames.
class ScalerSetter : public uitest::UIBench {};

TEST_F(ScalerSetter, MatchFollowsTheAspectAgainstNineBySixteen) {
  CanvasScaler& scaler = canvas->sceneObject().addComponent<CanvasScaler>();
  CanvasScalerSetter& setter = canvas->sceneObject().addComponent<CanvasScalerSetter>();
  struct Case {
    // The limit is 0.5625: 1080 / 2340 is about 0.46 and gives 0, 1536 / 2048 is 0.75 and gives 1,
    // and the exact ratio falls to 0.
    int w, h;
    float match;
  } cases[] = {{1080, 1920, 0}, {1080, 2340, 0}, {1536, 2048, 1}, {1920, 1080, 1}};
  for (const Case& c : cases) {
    world.system<RenderSystem>().setScreenSize(c.w, c.h);
    // Neither expected value is 0.5, so each round proves a fresh write.
    scaler.matchWidthOrHeight = 0.5f;
    setter.Setting();
    EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, c.match) << c.w << "x" << c.h;
  }
}

TEST_F(ScalerSetter, UnchangedScreenSizeChangesNothing) {
  CanvasScaler& scaler = canvas->sceneObject().addComponent<CanvasScaler>();
  canvas->sceneObject().addComponent<CanvasScalerSetter>();
  world.system<RenderSystem>().setScreenSize(1536, 2048);
  steps(1);
  EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, 1);
  scaler.matchWidthOrHeight = 0.3f;
  steps(2);
  EXPECT_FLOAT_EQ(scaler.matchWidthOrHeight, 0.3f);
}

TEST_F(ScalerSetter, WithoutAScalerNothingHappens) {
  CanvasScalerSetter& setter = canvas->sceneObject().addComponent<CanvasScalerSetter>();
  EXPECT_FALSE(setter.canvasScaler());
  setter.Setting();
  // An earlier failed lookup must not stick.
  CanvasScaler& late = canvas->sceneObject().addComponent<CanvasScaler>();
  EXPECT_EQ(setter.canvasScaler().get(), &late);
}

}  // namespace
