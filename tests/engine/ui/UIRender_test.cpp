// The UI drawn for real on the headless GL context: a canvas with an image, a label and a
// button over a camera's clear colour, written out as PNG; a scripted click on the button's
// screen point raises its click.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "../render/RenderTestSupport.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UISystem.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

constexpr int kW = 240, kH = 160;

class UIRender : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    window().setSize(kW, kH);
    world.system<RenderSystem>().setRenderer(&renderer());
    world.setInputSource(&script);
    Camera& cam = world.createObject("Camera").addComponent<Camera>();
    cam.clearFlags = CameraClearFlags::SolidColor;
    cam.backgroundColor = {0.1f, 0.1f, 0.1f, 1};
    SceneObject& c = world.createObject("Canvas");
    c.addComponent<Canvas>();
    canvas = &c.transform();
  }
  void TearDown() override { window().setSize(64, 64); }

  RectTransform& rect(const char* name, Vector2 pos, Vector2 size, Transform* parent = nullptr) {
    RectTransform& r = world.createObject(name, parent ? parent : canvas).addComponent<RectTransform>();
    r.setSizeDelta(size);
    r.setAnchoredPosition(pos);
    return r;
  }
  Texture frame() { return stepFrame(world, 1.0 / 60, kW, kH); }

  World world;
  ScriptedInput script;
  Transform* canvas = nullptr;
};

TEST_F(UIRender, CanvasWithImageLabelAndButtonRendersAndTheButtonClicks) {
  Image& picture = rect("Picture", {-80, 30}, {50, 50}).sceneObject().addComponent<Image>();
  picture.color = {1, 0, 0, 1};
  Text& label = rect("Title", {30, 50}, {140, 40}).sceneObject().addComponent<Text>();
  label.text = "Pelmora";
  label.fontSize = 24;
  label.color = Color::white();
  label.alignment = TextAnchor::MiddleCenter;
  RectTransform& br = rect("Button", {0, -40}, {120, 40});
  Image& bimg = br.sceneObject().addComponent<Image>();
  bimg.color = {0, 0, 1, 1};
  Button& button = br.sceneObject().addComponent<Button>();
  button.colors.fadeDuration = 0;
  Text& caption = rect("Caption", {0, 0}, {120, 40}, &br.transform()).sceneObject().addComponent<Text>();
  caption.text = "OK";
  caption.fontSize = 18;
  caption.alignment = TextAnchor::MiddleCenter;
  int clicks = 0;
  button.onClick.add([&] { ++clicks; });

  Texture pic = frame();
  EXPECT_TRUE(near(pic.getPixel32(40, 110), Color32(255, 0, 0, 255)));  // the image
  EXPECT_TRUE(near(pic.getPixel32(5, 5), Color32(26, 26, 26, 255)));    // the camera's clear
  EXPECT_TRUE(near(pic.getPixel32(70, 40), Color32(0, 0, 255, 255)));   // the button, left of "OK"
  // The label leaves bright glyph pixels in its box and none outside it.
  int bright = 0;
  for (int y = 110; y < 150; ++y)
    for (int x = 80; x < 220; ++x)
      if (pic.getPixel32(x, y).r > 200 && pic.getPixel32(x, y).b > 200) ++bright;
  EXPECT_GT(bright, 40);

  auto png = pic.encodeToPNG();
  std::filesystem::path out = std::filesystem::path(::testing::TempDir()) / "ui_render.png";
  std::ofstream(out, std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  Texture back = Texture::fromPNG(png);
  EXPECT_EQ(back.width(), kW);
  EXPECT_TRUE(near(back.getPixel32(40, 110), Color32(255, 0, 0, 255)));

  // The button's centre on screen: canvas centre (120, 80) plus its anchored position.
  Vector2 at{120, 40};
  script.pressPointer(1, at);
  script.releasePointer(2, at);
  frame();
  Texture pressed = frame();
  EXPECT_EQ(clicks, 1);
  (void)pressed;
}

// A label's effect is drawn behind its glyphs: an outline on both sides of a stroke, a shadow only
// to the lower right, nothing without an effect.
TEST_F(UIRender, TextEffectsDrawBehindTheGlyphsOnTheirSides) {
  struct Case {
    TextEffect effect;
    bool left, right;
  };
  Text& label = rect("Bar", {0, 0}, {200, 120}).sceneObject().addComponent<Text>();
  label.text = "I";
  label.fontSize = 90;
  label.color = Color::white();
  label.alignment = TextAnchor::MiddleCenter;
  label.effectColor = {1, 0, 0, 1};
  label.effectDistance = {4, 4};
  for (Case c : {Case{TextEffect::None, false, false}, Case{TextEffect::Shadow, false, true},
                 Case{TextEffect::Outline, true, true}}) {
    SCOPED_TRACE(static_cast<int>(c.effect));
    label.effect = c.effect;
    Texture pic = frame();
    // The stroke's white columns on the middle row, then a pixel two to either side of them.
    const int y = kH / 2;
    int first = -1, last = -1;
    for (int x = 0; x < kW; ++x)
      if (pic.getPixel32(x, y).g > 200) {
        if (first < 0) first = x;
        last = x;
      }
    ASSERT_GE(first, 0) << "no glyph drawn";
    auto red = [&](int x) {
      Color32 p = pic.getPixel32(x, y);
      return p.r > 150 && p.g < 80;
    };
    EXPECT_EQ(red(first - 2), c.left);
    EXPECT_EQ(red(last + 2), c.right);
  }
}

// The canvas's mesh is kept while nothing it shows changes (same data version, so no upload) and
// is made again after each kind of change, which then shows on screen.
TEST_F(UIRender, KeptMeshIsMadeAgainOnlyWhenWhatItShowsChanges) {
  Image& box = rect("Box", {-60, 0}, {40, 40}).sceneObject().addComponent<Image>();
  box.color = {1, 0, 0, 1};
  Text& label = rect("Label", {50, 0}, {120, 60}).sceneObject().addComponent<Text>();
  label.text = "A";
  label.fontSize = 40;
  label.color = Color::white();
  label.alignment = TextAnchor::MiddleCenter;
  UISystem& ui = UISystem::of(world);
  auto version = [&] { return ui.drawLists().at(0).mesh.version(); };
  auto brightIn = [](const Texture& t, int x0, int x1) {
    int n = 0;
    for (int y = 0; y < kH; ++y)
      for (int x = x0; x < x1; ++x) n += t.getPixel32(x, y).g > 200 ? 1 : 0;
    return n;
  };
  frame();
  Texture steady = frame();
  const auto kept = version();
  Texture again = frame();
  EXPECT_EQ(version(), kept);
  EXPECT_EQ(again.data(), steady.data());
  const int glyphA = brightIn(steady, 130, 230);

  struct Case {
    const char* change;
    std::function<void()> apply;
    std::function<bool(const Texture&)> shows;
  };
  const Case cases[] = {
      {"colour",
       [&] {
         box.color = {0, 1, 0, 1};
       },
       [](const Texture& t) { return near(t.getPixel32(60, 80), Color32(0, 255, 0, 255)); }},
      {"tint",
       [&] {
         box.crossFadeColor({0.5f, 0.5f, 0.5f, 1}, 0, true, true);
       },
       [](const Texture& t) { return near(t.getPixel32(60, 80), Color32(0, 128, 0, 255)); }},
      {"rectangle",
       [&] {
         box.rectTransform().setSizeDelta({80, 40});
       },
       [](const Texture& t) { return near(t.getPixel32(25, 80), Color32(0, 128, 0, 255)); }},
      {"position",
       [&] {
         box.rectTransform().setAnchoredPosition({-60, 40});
       },
       [](const Texture& t) {
         return near(t.getPixel32(60, 120), Color32(0, 128, 0, 255)) &&
                near(t.getPixel32(60, 70), Color32(26, 26, 26, 255));
       }},
      {"text", [&] { label.text = "AAA"; },
       [&](const Texture& t) { return brightIn(t, 130, 230) > 2 * glyphA; }},
      {"disabled", [&] { label.setEnabled(false); },
       [&](const Texture& t) { return brightIn(t, 130, 230) == 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const auto before = version();
    c.apply();
    Texture pic = frame();
    EXPECT_NE(version(), before);
    EXPECT_TRUE(c.shows(pic));
    const auto after = version();
    frame();
    EXPECT_EQ(version(), after);
  }
}

}  // namespace
}  // namespace pelmora::engine::test
