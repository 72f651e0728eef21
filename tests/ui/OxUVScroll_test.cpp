// Texture scrolling: offsets that advance and wrap by sign, on the renderer's own instance only,
// held while the renderer is disabled, a bad material index, and the scrolled picture on screen.
#include "ui/OxUVScroll.h"

#include <gtest/gtest.h>

#include "RenderTestWindow.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"

using namespace pelmora;

using engine::Vector2;

namespace {

// Checks that each world step moves a texture offset by speed times frame time, with u and v
// wrapping separately. The fixture builds a quad whose renderer starts from the material `shared`;
// the tests read the offset through the renderer's materials and look at `shared` only to see that
// it stays at zero. The last test follows the offset through to drawn pixels.
class OxUVScrollTest : public ::testing::Test {
 protected:
  void SetUp() override {
    shared.setName("Waves");
    engine::SceneObject& o = world.createObject("Water");
    o.addComponent<engine::MeshFilter>().setSharedMesh(
        world.system<engine::RenderSystem>().primitiveMesh(engine::PrimitiveType::Quad));
    renderer = &o.addComponent<engine::MeshRenderer>();
    renderer->setSharedMaterial(shared);
    scroll = &o.addComponent<OxUVScroll>();
  }
  void steps(int n, double dt) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  Vector2 offset() { return renderer->materials()[0]->getTextureOffset("_MainTex"); }

  engine::World world;
  engine::Material shared{engine::ShaderKind::Textured};
  // Set in SetUp and not owned here: both point at components of an object in the world.
  engine::MeshRenderer* renderer = nullptr;
  OxUVScroll* scroll = nullptr;
};

void expectNear(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-5f);
  EXPECT_NEAR(got.y, want.y, 1e-5f);
}

TEST_F(OxUVScrollTest, OffsetAdvancesAndWrapsOnTheInstanceOnly) {
  scroll->animSpeed = {0.5f, 0};
  steps(7, 0.25);  // 1.75 s at 0.5 per second
  expectNear(offset(), {0.875f, 0});
  // The eighth step brings the total to exactly 1, which wraps to 0. The steps are binary
  // fractions, so rounding cannot leave the sum just short of 1.
  world.step(0.25);
  expectNear(offset(), {0, 0});
  world.step(0.25);
  expectNear(offset(), {0.125f, 0});
  EXPECT_EQ(renderer->sharedMaterial()->name(), "Waves (Instance)");
  expectNear(shared.getTextureOffset("_MainTex"), {0, 0});
}

TEST_F(OxUVScrollTest, NegativeSpeedGivesOffsetsBetweenMinusOneAndZero) {
  scroll->animSpeed = {-0.5f, -1.5f};
  steps(2, 0.25);
  expectNear(offset(), {-0.25f, -0.75f});
  // After a full second u is at -0.5 and has not wrapped. Wrapping into the range 0 to 1 would
  // give 0.5 for both parts.
  steps(2, 0.25);
  expectNear(offset(), {-0.5f, -0.5f});  // v: -1.5 wraps to -0.5
}

TEST_F(OxUVScrollTest, DisabledRendererHoldsTheOffsetAndResumesFromIt) {
  scroll->animSpeed = {0.25f, 0};
  steps(2, 0.5);
  renderer->setEnabled(false);
  // These 1.5 s would be worth 0.375 and are not made up later: the next step adds 0.125 to the
  // held 0.25, where catching up would give 0.75.
  steps(3, 0.5);
  expectNear(offset(), {0.25f, 0});
  renderer->setEnabled(true);
  world.step(0.5);
  expectNear(offset(), {0.375f, 0});
}

TEST_F(OxUVScrollTest, OtherPropertyAndBadIndex) {
  scroll->textureName = "_DetailTex";
  scroll->animSpeed = {0.5f, 0.5f};
  world.step(0.5);
  expectNear(renderer->materials()[0]->getTextureOffset("_DetailTex"), {0.25f, 0.25f});
  expectNear(offset(), {0, 0});

  // The renderer has one material, so 1 is the first index past the end.
  scroll->materialIndex = 1;
  engine::LogCapture log;
  steps(3, 0.1);
  ASSERT_EQ(log.texts(engine::LogLevel::Error).size(), 1u);  // once, not every frame
  EXPECT_NE(log.texts(engine::LogLevel::Error)[0].find("materialIndex 1"), std::string::npos);
}

TEST_F(OxUVScrollTest, ScrolledTextureShowsOnScreen) {
  engine::Sdl2Window& w = ui_test::renderWindow(64, 64);
  auto& rs = world.system<engine::RenderSystem>();
  rs.setRenderer(&w.renderer());
  rs.ambientLight = engine::Color::white();  // lit textured draws show the texture as it is
  engine::Texture halves(2, 1);
  // Keeps each half one flat colour; smoothing would blend red into green between the two texel
  // centres.
  halves.setFilterMode(engine::FilterMode::Point);
  halves.setPixel(0, 0, engine::Color::red());
  halves.setPixel(1, 0, engine::Color::green());
  halves.apply();
  shared.setMainTexture(halves);
  engine::Camera& cam = world.createObject("Camera").addComponent<engine::Camera>();
  cam.transform().setPosition({0, 0, -1});
  cam.orthographic = true;
  // Half the view's height, so the square window shows one unit each way and the quad fills it.
  // Each texel then covers 32 columns, and columns 16 and 48 are the middles of the halves.
  cam.orthographicSize = 0.5f;
  scroll->animSpeed = {0, 0};

  auto frameAt = [&](double dt) {
    w.beginFrame();
    world.step(dt);
    engine::Texture shot(64, 64, engine::TextureFormat::RGB24);
    // Read after the step has drawn and before endFrame closes the frame.
    rs.readPixels(nullptr, {0, 0, 64, 64}, shot, 0, 0);
    w.endFrame();
    return shot;
  };
  engine::Texture before = frameAt(0.02);
  EXPECT_TRUE(ui_test::near(before.getPixel32(16, 32), {255, 0, 0, 255}));
  EXPECT_TRUE(ui_test::near(before.getPixel32(48, 32), {0, 255, 0, 255}));

  scroll->animSpeed = {1, 0};
  // Column 16 now samples u = 0.25 + 0.5 = 0.75, the green texel; column 48 samples 1.25, which
  // repeats to 0.25, the red one.
  engine::Texture after = frameAt(0.5);  // half a texture along u: the halves swap
  EXPECT_TRUE(ui_test::near(after.getPixel32(16, 32), {0, 255, 0, 255}));
  EXPECT_TRUE(ui_test::near(after.getPixel32(48, 32), {255, 0, 0, 255}));
}

}  // namespace
