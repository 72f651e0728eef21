/*
 * Tests whether an image can be halved evenly and averages it down one level, returning new pixels
 * and their size, which can be passed in again for the level after.
 */
#include "engine/render/MipLevels.h"

#include <cstddef>

namespace pelmora {

namespace engine {
bool canMakeMipLevels(int width, int height) {
  // A power of two has one bit set: 8 & 7 is 0, but 6 & 5 is 4. Zero would pass the bit test,
  // hence the sign checks.
  return width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
}

std::vector<std::uint8_t> mipLevelBelow(std::span<const std::uint8_t> pixels, int width, int height,
                                        int channels, int& outWidth, int& outHeight) {
  // A 1 x 1 image gives 1 x 1 again, so a loop over levels has to stop by itself.
  const int w = width > 1 ? width / 2 : 1, h = height > 1 ? height / 2 : 1;
  const auto stride = static_cast<std::size_t>(width) * static_cast<std::size_t>(channels);
  const std::size_t px = static_cast<std::size_t>(channels);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * px);
  std::uint8_t* o = out.data();
  for (int y = 0; y < h; ++y) {
    // A side of one pixel is its own neighbour.
    const std::uint8_t* row0 = pixels.data() + static_cast<std::size_t>(height > 1 ? 2 * y : 0) * stride;
    const std::uint8_t* row1 = height > 1 ? row0 + stride : row0;
    for (int x = 0; x < w; ++x) {
      const std::size_t left = static_cast<std::size_t>(width > 1 ? 2 * x : 0) * px;
      const std::size_t right = width > 1 ? left + px : left;
      for (std::size_t c = 0; c < px; ++c) {
        // Rounding at each step can differ from one four-way average: 0 and 1 above 0 and 0 give
        // 1, then 0, then 1.
        const int top = (row0[left + c] + row0[right + c] + 1) >> 1;
        const int bottom = (row1[left + c] + row1[right + c] + 1) >> 1;
        *o++ = static_cast<std::uint8_t>((top + bottom + 1) >> 1);
      }
    }
  }
  outWidth = w;
  outHeight = h;
  return out;
}

}  // namespace engine

}  // namespace pelmora
