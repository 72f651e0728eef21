// Mipmap levels made on the CPU: each texel of a level is its four parents averaged as a
// bilinear filter sampling between them does it in 8-bit steps, across then down, each step
// rounding half up. A software rasteriser makes the same levels itself, but compiles a shader
// for it first; made here, every GPU also gets the same levels.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelmora {

namespace engine {

/// Whether mipLevelBelow can make the levels of a width x height image: both sides powers of two.
bool canMakeMipLevels(int width, int height);

/// The next level of a width x height image of `channels` 8-bit channels per pixel: half the
/// size on each side of more than one pixel. Writes its size to outWidth / outHeight.
std::vector<std::uint8_t> mipLevelBelow(std::span<const std::uint8_t> pixels, int width, int height,
                                        int channels, int& outWidth, int& outHeight);

}  // namespace engine

}  // namespace pelmora
