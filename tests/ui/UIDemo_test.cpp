// The UI demo scene (assets/Scenes/UIDemo.json) loads, lays out and draws headless: two stacked
// windows, a press-and-hold button, a flipbook and a scaled grid; the back key closes the top
// window and a hold on the button repeats its click (opening the dropdown).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../engine/render/RenderTestSupport.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/RectTransform.h"
#include "ui/ScaledGridLayoutGroup.h"
#include "ui/UIImageAnimation.h"
#include "ui/UIWindowManager.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

constexpr int kW = 270, kH = 480;

class UIDemo : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    window().setSize(kW, kH);
    Assets::setRoot(PELMORA_ASSET_ROOT);
    UIWindowManager::OnEditorInit();
    world.system<RenderSystem>().setRenderer(&renderer());
    world.setInputSource(&script);
    world.loadScene("Scenes/UIDemo");
  }
  void TearDown() override { Assets::setRoot(""); }
  Texture frame() { return stepFrame(world, 1.0 / 60, kW, kH); }
  World world;
  ScriptedInput script;
};

TEST_F(UIDemo, LoadsLaysOutDrawsAndReactsToTheBackKey) {
  ASSERT_TRUE(UIWindowManager::instance());
  EXPECT_EQ(UIWindowManager::instance()->Count(), 2);
  Texture first = frame();
  frame();

  auto* grid = world.find("UI Canvas/Window A/Panel/Scaled Grid")->getComponent<ScaledGridLayoutGroup>();
  ASSERT_NE(grid, nullptr);
  RectTransform* cell = RectTransform::of(grid->transform().getChild(0).sceneObject());
  EXPECT_EQ(cell->rect().size(), Vector2(120, 100));  // at the reference size
  auto* flip = world.find("UI Canvas/Window A/Panel/Flipbook")->getComponent<UIImageAnimation>();
  ASSERT_NE(flip, nullptr);
  EXPECT_EQ(flip->sprites.size(), 3u);

  // Window B's red dialog sits over the middle of the screen, under both backdrops' dim.
  Color32 dialog = first.getPixel32(kW / 2, kH / 2 + 40);
  EXPECT_GT(dialog.r, 100);
  EXPECT_LT(dialog.g, 60);
  auto png = first.encodeToPNG();
  std::ofstream(std::filesystem::path(::testing::TempDir()) / "ui_demo.png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));

  script.tapKey(2, KeyCode::Escape);
  frame();
  frame();
  EXPECT_EQ(UIWindowManager::instance()->Count(), 1);
  EXPECT_FALSE(world.find("UI Canvas/Window B"));

  // Holding the button (reference point (270, 700) of the 540 x 960 layout) repeats its click.
  Vector2 hold{kW * 0.5f, kH * (700.0f / 960.0f)};
  script.pressPointer(5, hold);
  script.releasePointer(5 + 40, hold);
  for (int i = 0; i < 42; ++i) frame();
  auto* dd = world.find("UI Canvas/Window A/Panel/Dropdown")->getComponent<Dropdown>();
  EXPECT_TRUE(dd->isExpanded());
}

}  // namespace
}  // namespace pelmora::engine::test
