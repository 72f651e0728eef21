// ScaleTexture: each target pixel samples the source at its lower-left corner (told apart from
// centre sampling by a 2 x 2 -> 4 x 4 scale), wrap mode of the source, format, and bad arguments.
#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/render/Texture.h"
#include "foundation/SceneHelper.h"

using namespace pelmora;

using engine::Color32;
using engine::Texture;
using engine::TextureFormat;

namespace {

/// Red 0 in the left column and 200 in the right one; green 0 in the bottom row, 100 at the top.
Texture gradient() {
  Texture t(2, 2);
  t.setPixel32(0, 0, {0, 0, 0, 255});
  t.setPixel32(1, 0, {200, 0, 0, 255});
  t.setPixel32(0, 1, {0, 100, 0, 255});
  t.setPixel32(1, 1, {200, 100, 0, 255});
  t.setWrapMode(engine::TextureWrapMode::Clamp);
  return t;
}

std::vector<int> row(const Texture& t, int y, int channel) {
  std::vector<int> out;
  for (int x = 0; x < t.width(); ++x) {
    Color32 c = t.getPixel32(x, y);
    out.push_back(channel == 0 ? c.r : c.g);
  }
  return out;
}

void expectNear(const std::vector<int>& got, const std::vector<int>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1) << "at " << i;
}

TEST(SceneHelperTexture, SamplesEachPixelAtItsLowerLeftCorner) {
  Texture source = gradient();
  std::vector<Color32> before = source.getPixels32();
  auto scaled = SceneHelper::ScaleTexture(source, 4, 4, TextureFormat::RGB24);
  ASSERT_NE(scaled, nullptr);
  EXPECT_EQ(scaled->width(), 4);
  EXPECT_EQ(scaled->height(), 4);
  EXPECT_EQ(scaled->format(), TextureFormat::RGB24);
  // u = x / 4 lands on texel 0, texel 0, half-way, texel 1 (centre sampling would give 0, 50, 150, 200).
  expectNear(row(*scaled, 0, 0), {0, 0, 100, 200});
  // The same along v, for the green channel of a column.
  std::vector<int> column;
  for (int y = 0; y < 4; ++y) column.push_back(scaled->getPixel32(3, y).g);
  expectNear(column, {0, 0, 50, 100});
  EXPECT_EQ(source.getPixels32(), before);
}

TEST(SceneHelperTexture, RepeatingSourceWrapsAtTheFirstPixel) {
  Texture source = gradient();
  source.setWrapMode(engine::TextureWrapMode::Repeat);
  auto scaled = SceneHelper::ScaleTexture(source, 4, 1, TextureFormat::RGBA32);
  // Pixel 0 sits on the border between the last and the first texel.
  expectNear(row(*scaled, 0, 0), {100, 0, 100, 200});
  EXPECT_EQ(scaled->getPixel32(1, 0).a, 255);
}

TEST(SceneHelperTexture, BadArgumentsAreErrors) {
  Texture source = gradient();
  EXPECT_THROW(SceneHelper::ScaleTexture(nullptr, 4, 4, TextureFormat::RGB24), engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::ScaleTexture(source, 0, 4, TextureFormat::RGB24),
               engine::ArgumentOutOfRangeError);
}

// Assets belong to no world: Destroy releases them at once, for a texture made at run time as for
// one the asset cache holds. References go missing, the pixels are let go.
TEST(SceneHelperTexture, DestroyReleasesATextureNoWorldOwns) {
  engine::World world;
  auto made = std::make_unique<Texture>(64, 64);
  world.assets().add("Made/Cached", std::make_unique<Texture>(32, 32));
  Texture* cached = world.assets().load<Texture>("Made/Cached");
  ASSERT_NE(cached, nullptr);
  for (Texture* t : {made.get(), cached}) {
    engine::Ref<Texture> ref(*t);
    SceneHelper::Destroy(*t);
    EXPECT_FALSE(ref);
    EXPECT_LE(t->data().capacity(), 4u);
    EXPECT_EQ(t->getPixel32(5, 5).a, 0);  // a late read stays in bounds
    SceneHelper::Destroy(ref);            // missing now: nothing
  }
  // What a world owns is destroyed through the world, never released behind its back.
  engine::SceneObject& owned = world.createObject("Owned");
  EXPECT_THROW(owned.release(), engine::ArgumentError);
  EXPECT_TRUE(engine::Ref<engine::SceneObject>(owned));
}

}  // namespace
