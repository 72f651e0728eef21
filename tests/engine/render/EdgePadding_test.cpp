// Clamped textures padded to powers of two by repeating their last column and row.
#include "engine/render/EdgePadding.h"

#include <gtest/gtest.h>

#include <vector>

namespace pelmora::engine::test {
namespace {

TEST(EdgePadding, RepeatsTheLastColumnAndRowIntoThePadding) {
  struct Case {
    const char* what;
    int width, height, channels;
    std::vector<std::uint8_t> pixels, want;
  };
  // A 3 by 3 picture grows to 4 by 4: the row 7 8 9 becomes 7 8 9 9, and that widened row is then
  // repeated below. With two channels the last pixel is the pair 5, 6, which is repeated as a
  // pair.
  const Case cases[] = {
      {"across and down, the corner from the last pixel",
       3,
       3,
       1,
       {1, 2, 3, 4, 5, 6, 7, 8, 9},
       {1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 9, 9, 7, 8, 9, 9}},
      {"whole pixels of every channel", 3, 1, 2, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6, 5, 6}},
      {"powers of two stay as they are", 2, 1, 3, {1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(padToPowersOfTwo(c.pixels, c.width, c.height, c.channels), c.want);
  }
  // A side goes up to the nearest power of two that is not smaller, and 1 already is one.
  EXPECT_EQ(paddedSide(448), 512);
  EXPECT_EQ(paddedSide(512), 512);
  EXPECT_EQ(paddedSide(1), 1);
}

}  // namespace
}  // namespace pelmora::engine::test
