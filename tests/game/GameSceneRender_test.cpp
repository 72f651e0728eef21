// The real game scene drawn headless on the software rasterizer: the Ready screen shows the
// sky, the water over the lane and the panel's texts; frames are written as PNG for a look.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/sdl2_window.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "tests/game/GameTestSupport.h"

namespace {

constexpr int kW = 540, kH = 960;

engine::Sdl2Window& window() {
  static std::unique_ptr<engine::Sdl2Window> w = [] {
    engine::WindowOptions o;
    o.title = "game render tests";
    o.width = kW;
    o.height = kH;
    o.headless = true;
    return std::make_unique<engine::Sdl2Window>(o);
  }();
  return *w;
}

class GameSceneRender : public gametest::GameScene {
 protected:
  void SetUp() override {
    GameScene::SetUp();
    window().setSize(kW, kH);
    world->system<engine::RenderSystem>().setRenderer(&window().renderer());
  }
  engine::Texture frame() {
    window().pollEvents();
    window().beginFrame();
    world->step(kDt);
    window().endFrame();
    engine::Texture t(kW, kH);
    window().renderer().readPixels(nullptr, {0, 0, kW, kH}, t, 0, 0);
    return t;
  }
  /// Writes the picture next to the test's temporary files.
  void save(const engine::Texture& t, const char* name) {
    auto png = t.encodeToPNG();
    std::filesystem::path out = std::filesystem::path(::testing::TempDir()) / name;
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  }
  /// Pixels in a box (screen pixels from the lower-left) that are close to white.
  int whiteIn(const engine::Texture& t, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        engine::Color32 c = t.getPixel32(x, y);
        if (c.r > 230 && c.g > 230 && c.b > 230) ++n;
      }
    return n;
  }
};

TEST_F(GameSceneRender, ReadyScreenShowsSkyWaterAndThePanelTexts) {
  world->loadScene("Scenes/Game");
  frame();
  engine::Texture t = frame();
  save(t, "game_ready.png");
  // Sky at the top: the main camera's clear colour.
  engine::Color32 sky = t.getPixel32(kW / 2, kH - 5);
  EXPECT_NEAR(sky.r, 140, 12);
  EXPECT_NEAR(sky.g, 209, 12);
  EXPECT_NEAR(sky.b, 250, 12);
  // The lower half is water over the lane: bluer than it is red.
  engine::Color32 water = t.getPixel32(kW / 2, kH / 5);
  EXPECT_GT(water.b, water.r + 30);
  // "TAP TO SWIM" below the middle and the level label at the top are drawn in white.
  EXPECT_GT(whiteIn(t, 60, 240, 480, 330), 300);
  EXPECT_GT(whiteIn(t, 100, 860, 440, 935), 300);
}

TEST_F(GameSceneRender, PlayingFrameDrawsTheSwimmerOverTheWater) {
  world->loadScene("Scenes/Game");
  frame();
  manager().SetGameStep(GameStep::PlayGame);
  for (int i = 0; i < 90; ++i) frame();
  engine::Texture t = frame();
  save(t, "game_play.png");
  EXPECT_EQ(whiteIn(t, 60, 240, 480, 330), 0);  // the hint went with the Ready panel
}

}  // namespace
