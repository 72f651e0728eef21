// Mipmap levels made on the CPU, and that they are the levels the GL driver makes itself.
#include "engine/render/MipLevels.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "RenderTestSupport.h"

using namespace pelmora;

namespace pelmora::engine::test {
namespace {

TEST(MipLevels, AverageAcrossThenDownRoundingHalfUp) {
  struct Case {
    const char* what;
    int width, height, channels;
    std::vector<std::uint8_t> pixels;
    int outWidth, outHeight;
    std::vector<std::uint8_t> want;
  };
  const Case cases[] = {
      // Across: (0+1+1)>>1 = 1 and (0+0+1)>>1 = 0; down: (1+0+1)>>1 = 1, not (0+1+0+0+2)/4 = 0.
      {"rounds each step", 2, 2, 1, {0, 1, 0, 0}, 1, 1, {1}},
      {"even sums exactly", 2, 2, 1, {10, 20, 30, 40}, 1, 1, {25}},
      {"one row halves across only", 4, 1, 1, {0, 255, 7, 8}, 2, 1, {128, 8}},
      {"one column halves down only", 1, 2, 3, {1, 2, 3, 4, 5, 6}, 1, 1, {3, 4, 5}},
      {"each channel alone", 2, 1, 4, {0, 255, 100, 1, 255, 0, 101, 2}, 1, 1, {128, 128, 101, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int w = 0, h = 0;
    EXPECT_EQ(mipLevelBelow(c.pixels, c.width, c.height, c.channels, w, h), c.want);
    EXPECT_EQ(w, c.outWidth);
    EXPECT_EQ(h, c.outHeight);
  }
  EXPECT_TRUE(canMakeMipLevels(64, 1));
  EXPECT_FALSE(canMakeMipLevels(448, 64));
  EXPECT_FALSE(canMakeMipLevels(0, 4));
}

// Made here in place of the driver's own so the picture stays the same: every level of a noisy
// texture equals what glGenerateMipmap makes on the software rasteriser the tests run on.
TEST_F(RenderTest, MipLevelsAreTheOnesTheSoftwareRasteriserMakes) {
  const std::string gpu = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  if (gpu.find("llvmpipe") == std::string::npos) GTEST_SKIP() << "levels checked on llvmpipe only: " << gpu;
  std::mt19937 random(29);
  for (auto [w, h] : {std::pair{32, 8}, std::pair{4, 64}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    std::vector<std::uint8_t> level(static_cast<std::size_t>(w * h * 4));
    for (auto& b : level) b = static_cast<std::uint8_t>(random());
    GLuint tex = 0, fbo = 0;
    glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (int n = 1; w > 1 || h > 1; ++n) {
      level = mipLevelBelow(level, w, h, 4, w, h);
      glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, tex, n);
      std::vector<std::uint8_t> driver(level.size());
      glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, driver.data());
      EXPECT_EQ(level, driver) << "level " << n;
    }
    glDeleteFramebuffers(1, &fbo);
    glDeleteTextures(1, &tex);
  }
  renderer().setRenderTarget(nullptr);  // the renderer's framebuffer binding again
}

}  // namespace
}  // namespace pelmora::engine::test
