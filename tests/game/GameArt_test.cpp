// The game's pictures: the shipped PNG files are exactly what the code draws (so the art can be
// made again from source), and the shapes read as meant: a round gold coin with a darker rim, a
// button with rounded corners and its shadow below it.
#include "game/GameArt.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "engine/core/Assets.h"

using namespace pelmora;

namespace {

TEST(GameArt, ShippedFilesAreWhatTheCodeDraws) {
  for (const GameArt::Picture& p : GameArt::all()) {
    SCOPED_TRACE(p.path);
    std::ifstream in(std::string(PELMORA_ASSET_ROOT) + "/" + p.path + ".png", std::ios::binary);
    ASSERT_TRUE(in) << "missing; run scripts/make-art";
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const engine::Texture shipped = engine::Texture::fromPNG(bytes);
    ASSERT_EQ(shipped.width(), p.texture.width());
    ASSERT_EQ(shipped.height(), p.texture.height());
    int differ = 0;
    for (int y = 0; y < shipped.height(); ++y)
      for (int x = 0; x < shipped.width(); ++x) {
        const engine::Color32 a = shipped.getPixel32(x, y), b = p.texture.getPixel32(x, y);
        if (a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a) ++differ;
      }
    EXPECT_EQ(differ, 0) << "stale; run scripts/make-art";
  }
}

TEST(GameArt, CoinIsARoundGoldDiscWithADarkerRim) {
  const engine::Texture t = GameArt::coin(128);
  for (auto [x, y] : {std::pair{0, 0}, {127, 0}, {0, 127}, {127, 127}, {6, 6}})
    EXPECT_EQ(t.getPixel32(x, y).a, 0);
  const engine::Color32 centre = t.getPixel32(64, 40), rim = t.getPixel32(64, 6);
  EXPECT_EQ(centre.a, 255);
  EXPECT_EQ(rim.a, 255);
  EXPECT_GT(centre.r, centre.g);
  EXPECT_GT(centre.g, centre.b + 80);  // gold, not grey
  EXPECT_LT(rim.r + rim.g, centre.r + centre.g);
  // Round: the same coverage at the same distance in every direction.
  EXPECT_EQ(t.getPixel32(64, 2).a, t.getPixel32(2, 63).a);
  EXPECT_EQ(t.getPixel32(125, 64).a, t.getPixel32(63, 125).a);
}

TEST(GameArt, ButtonHasRoundedCornersAndAShadowBelow) {
  const int w = 448, h = 148, shadow = 12;
  const engine::Texture t = GameArt::button(w, h, 40, shadow);
  EXPECT_EQ(t.getPixel32(w / 2, h / 2).a, 255);                   // body
  EXPECT_EQ(t.getPixel32(3, h - 3).a, 0);                         // rounded top-left corner
  EXPECT_EQ(t.getPixel32(w / 2, h - 3).a, 255);                   // straight top edge
  const engine::Color32 below = t.getPixel32(w / 2, shadow / 2);  // under the body
  EXPECT_GT(below.a, 30);
  EXPECT_LT(below.r, 60);
}

}  // namespace
