// Clamped textures whose sides are not powers of two, padded up to the next powers of two by
// repeating their last column and row. Sampled at coordinates scaled by the unpadded share of
// each side (a ratio that is exact in floating point), a padded texture gives the same texels
// and filter weights as the original clamped at its edge, while a software rasteriser shares
// the shader it compiled for power-of-two textures instead of compiling another.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pelmora {

namespace engine {

/// The smallest power of two not below `side` (at least 1).
int paddedSide(int side);

/// The width x height image of `channels` 8-bit channels per pixel in a paddedSide(width) x
/// paddedSide(height) image, its last column and row repeated into the space beyond them.
std::vector<std::uint8_t> padToPowersOfTwo(std::span<const std::uint8_t> pixels, int width, int height,
                                           int channels);

}  // namespace engine

}  // namespace pelmora
