// The 9:16 viewport rule for the screens that matter (exact 9:16, a tall phone, a 3:4 tablet),
// work only on a size change, and the black bars as real pixels on the headless screen.
#include "ui/CameraResolution.h"

#include <gtest/gtest.h>

#include "RenderTestWindow.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

using namespace pelmora;

using engine::Camera;
using engine::Color32;
using engine::Rect;

namespace {

struct ScreenCase {
  int width, height;
  Rect viewport;
};

class CameraResolutionTest : public ::testing::Test {
 protected:
  Camera& makeCamera(bool main = true) {
    engine::SceneObject& o = world.createObject("Main Camera");
    if (main) o.setTag("MainCamera");
    Camera& c = o.addComponent<Camera>();
    c.clearFlags = engine::CameraClearFlags::SolidColor;
    c.backgroundColor = engine::Color::green();
    o.addComponent<CameraResolution>();
    return c;
  }
  engine::World world;
};

void expectRect(Rect got, Rect want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
  EXPECT_NEAR(got.width, want.width, 1e-4f);
  EXPECT_NEAR(got.height, want.height, 1e-4f);
}

TEST_F(CameraResolutionTest, ViewportKeepsNineBySixteenCentred) {
  const float k = (1080.0f / 2340.0f) / 0.5625f;  // about 0.82
  const ScreenCase cases[] = {
      {1080, 1920, {0, 0, 1, 1}},
      {1080, 2340, {0, (1 - k) * 0.5f, 1, k}},  // bars above and below
      {1536, 2048, {0.125f, 0, 0.75f, 1}},      // bars left and right
  };
  Camera& cam = makeCamera();
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    world.system<engine::RenderSystem>().setScreenSize(c.width, c.height);
    world.step(0.02);
    expectRect(cam.rect(), c.viewport);
  }
  EXPECT_NEAR(k, 0.8205f, 1e-4f);
}

TEST_F(CameraResolutionTest, UnchangedScreenSizeLeavesTheViewportAlone) {
  Camera& cam = makeCamera();
  world.system<engine::RenderSystem>().setScreenSize(1536, 2048);
  world.step(0.02);
  cam.setRect({0.3f, 0.3f, 0.2f, 0.2f});
  world.step(0.02);
  cam.sceneObject().getComponent<CameraResolution>()->RescaleCamera();
  expectRect(cam.rect(), {0.3f, 0.3f, 0.2f, 0.2f});
}

TEST_F(CameraResolutionTest, MissingCameraIsReportedOncePerScreenSize) {
  world.createObject("No Camera").addComponent<CameraResolution>();
  engine::LogCapture log;
  for (int i = 0; i < 3; ++i) world.step(0.02);
  ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);
  EXPECT_NE(log.texts(engine::LogLevel::Error)[0].find("has no camera"), std::string::npos);
}

// Pixels: the screen starts red (a stale frame); after one frame the bars are black and the
// camera's 9:16 rectangle shows its green background, edges on the expected pixel rows/columns.
class CameraResolutionPixels : public CameraResolutionTest {
 protected:
  engine::Texture frame(int width, int height) {
    engine::Sdl2Window& w = ui_test::renderWindow(width, height);
    world.system<engine::RenderSystem>().setRenderer(&w.renderer());
    w.beginFrame();
    w.renderer().clear({true, true}, engine::Color::red());
    world.step(0.02);
    engine::Texture shot(width, height, engine::TextureFormat::RGB24);
    world.system<engine::RenderSystem>().readPixels(nullptr, {0, 0, width, height}, shot, 0, 0);
    w.endFrame();
    return shot;
  }
  static constexpr Color32 kBlack{0, 0, 0, 255}, kGreen{0, 255, 0, 255};
};

TEST_F(CameraResolutionPixels, TallPhoneGetsBarsAboveAndBelow) {
  makeCamera();
  engine::Texture t = frame(1080, 2340);
  // 210 rows of bar at each end, the 1080 x 1920 picture between them.
  for (int x : {0, 540, 1079}) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 0), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 208), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 212), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 1170), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 2127), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 2131), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(x, 2339), kBlack));
  }
}

TEST_F(CameraResolutionPixels, TabletGetsBarsLeftAndRightAlsoWithoutAMainCamera) {
  makeCamera(/*main=*/false);
  engine::Texture t = frame(1536, 2048);
  // 192 columns of bar at each side, the 1152 x 2048 picture between them.
  for (int y : {0, 1024, 2047}) {
    SCOPED_TRACE(y);
    EXPECT_TRUE(ui_test::near(t.getPixel32(0, y), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(190, y), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(194, y), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(768, y), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(1341, y), kGreen));
    EXPECT_TRUE(ui_test::near(t.getPixel32(1345, y), kBlack));
    EXPECT_TRUE(ui_test::near(t.getPixel32(1535, y), kBlack));
  }
}

}  // namespace
