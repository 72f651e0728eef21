#include "engine/render/DrawOrder.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace engine {

ScreenBox screenBoxOf(const Bounds& bounds, const Matrix4x4& mvp) {
  ScreenBox box;
  const Vector3 lo = bounds.min(), hi = bounds.max();
  bool first = true;
  for (int corner = 0; corner < 8; ++corner) {
    Vector4 p =
        mvp * Vector4{corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z, 1};
    // At or behind the eye the projection no longer bounds the draw; NaN fails the test too.
    if (!(p.w > 1e-6f)) return box;
    const float x = p.x / p.w, y = p.y / p.w, z = p.z / p.w;
    if (first) {
      box.x0 = box.x1 = x;
      box.y0 = box.y1 = y;
      box.z0 = box.z1 = z;
      first = false;
      continue;
    }
    box.x0 = std::min(box.x0, x);
    box.x1 = std::max(box.x1, x);
    box.y0 = std::min(box.y0, y);
    box.y1 = std::max(box.y1, y);
    box.z0 = std::min(box.z0, z);
    box.z1 = std::max(box.z1, z);
  }
  box.everywhere = !(std::isfinite(box.x0) && std::isfinite(box.x1) && std::isfinite(box.y0) &&
                     std::isfinite(box.y1) && std::isfinite(box.z0) && std::isfinite(box.z1));
  return box;
}

bool mayConflict(const ScreenBox& a, const ScreenBox& b) {
  if (a.everywhere || b.everywhere) return true;
  // Slack for the rounding between this projection and the rasteriser's.
  constexpr float kPlane = 1e-4f, kDepth = 1e-5f;
  const bool apart = a.x1 + kPlane < b.x0 || b.x1 + kPlane < a.x0 || a.y1 + kPlane < b.y0 ||
                     b.y1 + kPlane < a.y0 || a.z1 + kDepth < b.z0 || b.z1 + kDepth < a.z0;
  return !apart;
}

void orderOpaqueDraws(std::span<const OpaqueDrawKey> keys, std::vector<std::size_t>& order,
                      DrawOrderScratch& s) {
  order.clear();
  // Grouped a window at a time: the pairwise checks grow with the square of the window.
  constexpr std::size_t kWindow = 256;
  for (std::size_t begin = 0; begin < keys.size(); begin += kWindow) {
    const std::size_t n = std::min(kWindow, keys.size() - begin);
    const auto key = [&](std::size_t i) -> const OpaqueDrawKey& { return keys[begin + i]; };
    s.conflicts.assign(n * n, 0);
    s.blockers.assign(n, 0);
    s.placed.assign(n, 0);
    // blockers[j]: earlier draws j may not go before.
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = i + 1; j < n; ++j) {
        if (mayConflict(key(i).box, key(j).box)) {
          s.conflicts[i * n + j] = 1;
          ++s.blockers[j];
        }
      }
    }
    std::size_t last = n;  // the draw placed last; n for none
    for (std::size_t placedCount = 0; placedCount < n; ++placedCount) {
      // The first free draw with the last one's program and texture, else its program, else
      // the first free draw. The first unplaced draw is always free.
      std::size_t sameProgram = n, firstFree = n, pick = n;
      for (std::size_t i = 0; i < n && pick == n; ++i) {
        if (s.placed[i] || s.blockers[i] != 0) continue;
        if (firstFree == n) firstFree = i;
        if (last == n) break;
        if (key(i).program != key(last).program) continue;
        if (key(i).texture == key(last).texture) pick = i;
        if (sameProgram == n) sameProgram = i;
      }
      if (pick == n) pick = sameProgram != n ? sameProgram : firstFree;
      s.placed[pick] = 1;
      for (std::size_t j = pick + 1; j < n; ++j) {
        if (s.conflicts[pick * n + j]) --s.blockers[j];
      }
      order.push_back(begin + pick);
      last = pick;
    }
  }
}

}  // namespace engine

}  // namespace pelmora
