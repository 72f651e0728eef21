/*
 * Pads an image on its right and bottom sides to power-of-two dimensions. Each output row copies a
 * source row, with the row number clamped to the last one, and then repeats that row's final
 * pixel.
 */
#include "engine/render/EdgePadding.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace pelmora {

namespace engine {

int paddedSide(int side) {
  // Doubling from 1 takes side 5 through 2 and 4 to 8, while 4 stays 4 and 0 gives 1.
  int p = 1;
  while (p < side) p *= 2;
  return p;
}

std::vector<std::uint8_t> padToPowersOfTwo(std::span<const std::uint8_t> pixels, int width, int height,
                                           int channels) {
  const auto px = static_cast<std::size_t>(channels);
  const auto w = static_cast<std::size_t>(width), h = static_cast<std::size_t>(height);
  const auto pw = static_cast<std::size_t>(paddedSide(width)),
             ph = static_cast<std::size_t>(paddedSide(height));
  std::vector<std::uint8_t> out(pw * ph * px);
  // An empty image has no edge to repeat, and h - 1 would wrap around. The result is then
  // zero-filled.
  if (w == 0 || h == 0) return out;
  for (std::size_t y = 0; y < ph; ++y) {
    const std::uint8_t* src = pixels.data() + std::min(y, h - 1) * w * px;
    std::uint8_t* dst = out.data() + y * pw * px;
    std::memcpy(dst, src, w * px);
    for (std::size_t x = w; x < pw; ++x) std::memcpy(dst + x * px, src + (w - 1) * px, px);
  }
  return out;
}

}  // namespace engine

}  // namespace pelmora
