// The order of a pass's opaque draws: grouped by program, then texture, so that each changes as
// seldom as possible, yet never so that the picture changes. Two opaque draws may swap only
// when they cannot touch the same pixel, or when one is nearer than the other everywhere (then
// the depth test gives the same result either way). Draws that may tie keep their call order,
// so coplanar surfaces still show the later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Bounds.h"
#include "engine/math/Matrix4x4.h"

namespace pelmora {

namespace engine {

/// Where a draw can reach in normalised device coordinates: x, y and depth ranges of its
/// projected bounds. `everywhere` when the bounds reach behind the eye (or are not numbers).
struct ScreenBox {
  float x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
  bool everywhere = true;
};

ScreenBox screenBoxOf(const Bounds& bounds, const Matrix4x4& modelViewProjection);

/// Whether two draws may write the same pixel at depths that are not clearly apart.
bool mayConflict(const ScreenBox& a, const ScreenBox& b);

struct OpaqueDrawKey {
  std::size_t program = 0;
  std::size_t texture = 0;  // any number that is equal for the same texture
  ScreenBox box;
};

/// Reused between passes so a frame allocates nothing once they have grown.
struct DrawOrderScratch {
  std::vector<std::uint8_t> conflicts;
  std::vector<std::uint32_t> blockers;
  std::vector<std::uint8_t> placed;
};

/// Fills `order` with the indices of `keys` (given in call order) in the order to draw them.
void orderOpaqueDraws(std::span<const OpaqueDrawKey> keys, std::vector<std::size_t>& order,
                      DrawOrderScratch& scratch);

}  // namespace engine

}  // namespace pelmora
