// The real game scene drawn headless on the software rasterizer: the Ready screen shows the
// sky gradient, the water over the lane and the panel's texts; frames are written as PNG for a look.
// Steady drawn frames allocate nothing: tests/support/CountingAllocator.h counts them.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/ui/Font.h"
#include "engine/window/sdl2_window.h"
#include "game/UIStringText.h"
#include "tables/StringTable.h"
#include "tests/game/GameTestSupport.h"
#include "tests/support/CountingAllocator.h"

using namespace pelmora;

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
  engine::Texture frame() { return frame(kW, kH); }
  /// One frame at a screen size of `w` x `h` pixels.
  engine::Texture frame(int w, int h) {
    window().setSize(w, h);
    world->system<engine::RenderSystem>().setScreenSize(w, h);
    window().pollEvents();
    window().beginFrame();
    world->step(kDt);
    window().endFrame();
    engine::Texture t(w, h);
    window().renderer().readPixels(nullptr, {0, 0, w, h}, t, 0, 0);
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
  // Sky at the top: a gradient from a deep blue at the top towards the pale horizon.
  const engine::Color32 top = t.getPixel32(20, kH - 5), lower = t.getPixel32(20, kH - 100);
  EXPECT_GT(top.b, top.r + 100);
  EXPECT_GT(lower.r, top.r + 30);
  EXPECT_GE(lower.b, top.b);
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

// The Ready panel follows the device language: in Korean every character of its texts has a glyph
// (Hangul from the fallback face, no empty boxes) and the glyphs are drawn; in English it reads as
// before.
TEST_F(GameSceneRender, ReadyPanelSpeaksTheDeviceLanguage) {
  struct Case {
    engine::Language language;
    const char* hint;
    const char* level;
  };
  for (Case c : {Case{engine::Language::Korean, "터치해서 수영 시작", "레벨 1"},
                 Case{engine::Language::English, "TAP TO SWIM", "LEVEL 1"}}) {
    SCOPED_TRACE(engine::toString(c.language));
    engine::ScopedSystemLanguage device(c.language);
    gametest::store().deleteAll();
    TearDown();
    SetUp();
    world->loadScene("Scenes/Game");
    frame();
    engine::Texture t = frame();
    save(t, c.language == engine::Language::Korean ? "game_ready_ko.png" : "game_ready_en.png");
    EXPECT_EQ(text("Ready", "Hint"), c.hint);
    EXPECT_EQ(text("Ready", "LevelLabel"), c.level);
    engine::Font* font = engine::Font::defaultFont();
    ASSERT_NE(font, nullptr);
    for (const char* label : {"Hint", "HintSub", "LevelLabel"})
      for (char32_t ch : engine::Font::decodeUtf8(text("Ready", label)))
        EXPECT_TRUE(font->hasCharacter(ch)) << label << " U+" << std::hex << static_cast<unsigned>(ch);
    EXPECT_GT(whiteIn(t, 60, 240, 480, 330), 300);
    EXPECT_GT(whiteIn(t, 100, 860, 440, 935), 300);
  }
}

// Every language of the string table draws its whole Ready panel: no character of any label
// falls back to the missing-glyph box, no text is a not-found marker, and every button label fits
// its button.
TEST_F(GameSceneRender, EveryTableLanguageDrawsItsReadyPanelWithoutMissingGlyphs) {
  world->loadScene("Scenes/Game");
  frame();
  StringTable& table = StringTable::instance();
  ASSERT_GE(table.languages.size(), 15u);
  engine::Font* font = engine::Font::defaultFont();
  ASSERT_NE(font, nullptr);
  for (engine::Language language : table.languages) {
    const std::string name = engine::toString(language);
    SCOPED_TRACE(name);
    table.ChangeLanguage(language);
    refreshHudTexts(*world);
    engine::Texture t = frame();
    save(t, ("game_ready_" + name + ".png").c_str());
    int fallbacks = 0;
    std::string missing;
    for (engine::Text* label : find("Ready").getComponentsInChildren<engine::Text>(false)) {
      EXPECT_EQ(label->text.find("text not found"), std::string::npos) << label->sceneObject().name();
      for (char32_t ch : engine::Font::decodeUtf8(label->text))
        if (!font->hasCharacter(ch)) {
          ++fallbacks;
          missing += " U+" + std::to_string(static_cast<unsigned>(ch));
        }
      if (label->sceneObject().name() == "Label") {
        const float room = engine::RectTransform::of(label->sceneObject())->rect().width;
        EXPECT_LE(label->preferredWidth(), room) << label->text;
      }
    }
    EXPECT_EQ(fallbacks, 0) << missing;
    // The other panels' texts, and every text of the table, have their glyphs as well.
    std::string elsewhere;
    for (engine::Text* label : find("Canvas").getComponentsInChildren<engine::Text>(true))
      for (char32_t ch : engine::Font::decodeUtf8(label->text))
        if (!font->hasCharacter(ch)) elsewhere += " " + label->sceneObject().name();
    for (const auto& row : table.datas)
      for (char32_t ch : engine::Font::decodeUtf8(table.Find(language, row.id)))
        if (!font->hasCharacter(ch)) elsewhere += " " + row.id;
    EXPECT_EQ(elsewhere, "");
    EXPECT_EQ(text("Ready", "Hint"), table.Find(language, "TAP TO SWIM"));
    EXPECT_EQ(text("LanguageButton", "Label"), table.Find(language, "LANGUAGE"));
    EXPECT_GT(whiteIn(t, 60, 240, 480, 330), 300);  // the hint is drawn
  }
}

// The 3D view keeps 9:16 with black bars; the HUD is laid out inside that view, so nothing of it
// lands on a bar and every label of the Ready panel lies wholly within the view.
TEST_F(GameSceneRender, HudStaysInsideTheVisibleViewOnEveryScreenShape) {
  struct Screen {
    int w, h;
  };
  world->loadScene("Scenes/Game");
  for (Screen s : {Screen{1080, 2340}, Screen{1536, 2048}, Screen{2048, 1536}, Screen{540, 960}}) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    frame(s.w, s.h);
    engine::Texture t = frame(s.w, s.h);
    save(t, ("game_ready_" + std::to_string(s.w) + "x" + std::to_string(s.h) + ".png").c_str());
    const engine::Rect view = UICommon::mainCam->pixelRect();
    EXPECT_NEAR(view.width / view.height, 9.0f / 16.0f, 0.01f);
    // Outside the view only the black bars: any other pixel there is HUD drawn on a bar.
    int lit = 0;
    for (int y = 0; y < s.h; ++y)
      for (int x = 0; x < s.w; ++x) {
        if (x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height) continue;
        engine::Color32 c = t.getPixel32(x, y);
        if (c.r > 8 || c.g > 8 || c.b > 8) ++lit;
      }
    EXPECT_EQ(lit, 0);
    // Every label's rectangle on screen lies inside the view, and it was drawn (white pixels).
    for (const char* label : {"LevelLabel", "CashLabel", "Hint", "HintSub"}) {
      SCOPED_TRACE(label);
      auto* rect = engine::RectTransform::of(find("Ready").transform().find(label)->sceneObject());
      auto c = rect->worldCorners();
      const engine::Vector3 lo = UICommon::uiCam->worldToScreenPoint(c[0]);
      const engine::Vector3 hi = UICommon::uiCam->worldToScreenPoint(c[2]);
      EXPECT_GE(lo.x, view.x - 0.5f);
      EXPECT_GE(lo.y, view.y - 0.5f);
      EXPECT_LE(hi.x, view.x + view.width + 0.5f);
      EXPECT_LE(hi.y, view.y + view.height + 0.5f);
      int drawn = 0;
      for (int y = static_cast<int>(lo.y); y < static_cast<int>(hi.y); ++y)
        for (int x = static_cast<int>(lo.x); x < static_cast<int>(hi.x); ++x) {
          engine::Color32 p = t.getPixel32(x, y);
          if (p.r > 200 && p.g > 200 && p.b > 200) ++drawn;
        }
      EXPECT_GT(drawn, 20);
    }
  }
}

// After warm-up, drawing the Ready screen again and again (the 3D lane, water, swimmer and the
// panel's UI) allocates nothing on the heap: meshes are kept and only what changed is made again.
TEST_F(GameSceneRender, SteadyDrawnFramesAllocateNothing) {
  world->loadScene("Scenes/Game");
  auto drawn = [&] {
    window().pollEvents();
    window().beginFrame();
    world->step(kDt);
    window().endFrame();
  };
  for (int i = 0; i < 30; ++i) drawn();
  const long long before = gAllocations.load();
  constexpr int kFrames = 30;
  for (int i = 0; i < kFrames; ++i) drawn();
  EXPECT_EQ(gAllocations.load() - before, 0) << "heap allocations in " << kFrames << " steady drawn frames";
}

}  // namespace
