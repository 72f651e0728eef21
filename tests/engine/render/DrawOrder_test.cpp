// The opaque pass's order: grouped by program and texture only where that cannot change a pixel.
#include "engine/render/DrawOrder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

using namespace pelmora;

namespace pelmora::engine {
namespace {

// A box at x0..x0+0.1 of the screen, at depths z0..z0+0.1.
ScreenBox at(float x0, float z0 = 0.5f) { return {x0, 0, z0, x0 + 0.1f, 0.1f, z0 + 0.1f, false}; }

std::vector<std::size_t> orderOf(const std::vector<OpaqueDrawKey>& keys) {
  std::vector<std::size_t> order;
  DrawOrderScratch scratch;
  orderOpaqueDraws(keys, order, scratch);
  return order;
}

TEST(DrawOrder, GroupsByProgramAndTextureOnlyWhereNoPixelCanChange) {
  struct Case {
    const char* what;
    std::vector<OpaqueDrawKey> keys;
    std::vector<std::size_t> order;
  };
  const Case cases[] = {
      {"apart on screen: grouped by program, then texture",
       {{1, 7, at(0.0f)}, {0, 0, at(0.2f)}, {1, 8, at(0.4f)}, {1, 7, at(0.6f)}, {0, 0, at(0.8f)}},
       {0, 3, 2, 1, 4}},
      {"overlapping at the same depth: call order, so the later of coplanar draws shows",
       {{1, 7, at(0.0f)}, {0, 0, at(0.0f)}, {1, 7, at(0.0f)}},
       {0, 1, 2}},
      {"overlapping but one nearer everywhere: the depth test decides, so they group",
       {{1, 7, at(0.0f, 0.1f)}, {0, 0, at(0.0f, 0.5f)}, {1, 7, at(0.05f, 0.8f)}},
       {0, 2, 1}},
      {"a draw that may be anywhere holds back every later one it could meet",
       {{1, 7, at(0.0f)}, {0, 0, ScreenBox{}}, {1, 7, at(0.6f)}},
       {0, 1, 2}},
      {"a later draw goes ahead only past draws it cannot meet",
       {{0, 0, at(0.0f)}, {1, 7, at(0.4f)}, {0, 0, at(0.4f)}, {0, 0, at(0.8f)}},
       {0, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(orderOf(c.keys), c.order);
  }
}

TEST(DrawOrder, ManyDrawsAreEachDrawnOnce) {
  // More than one grouping window, all apart: every draw exactly once, programs grouped.
  std::vector<OpaqueDrawKey> keys;
  for (int i = 0; i < 600; ++i) {
    float x = -1.0f + 0.003f * static_cast<float>(i);
    keys.push_back({static_cast<std::size_t>(i % 3), 0, {x, 0, 0.5f, x + 0.001f, 0.1f, 0.6f, false}});
  }
  std::vector<std::size_t> order = orderOf(keys);
  std::vector<std::size_t> sorted = order;
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::size_t> all(keys.size());
  std::iota(all.begin(), all.end(), 0u);
  EXPECT_EQ(sorted, all);
  int programChanges = 0;
  for (std::size_t i = 1; i < order.size(); ++i)
    programChanges += keys[order[i]].program != keys[order[i - 1]].program;
  EXPECT_LE(programChanges, 3 * 3);  // at most three groups per window
}

TEST(DrawOrder, ScreenBoxCoversTheProjectedBoundsOrGivesUp) {
  const Matrix4x4 projection = Matrix4x4::perspective(60, 1, 0.3f, 100);
  const Matrix4x4 toView = Matrix4x4::translate({0, 0, -5});  // 5 in front of the eye
  ScreenBox box = screenBoxOf(Bounds({0, 0, 0}, {1, 1, 1}), projection * toView);
  ASSERT_FALSE(box.everywhere);
  EXPECT_LT(box.x0, 0);
  EXPECT_GT(box.x1, 0);
  EXPECT_LT(box.z0, box.z1);
  EXPECT_GT(box.z0, -1);
  EXPECT_LT(box.z1, 1);

  // Reaching behind the eye, or not numbers: it may be anywhere.
  EXPECT_TRUE(screenBoxOf(Bounds({0, 0, 5}, {1, 1, 1}), projection * toView).everywhere);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_TRUE(screenBoxOf(Bounds({nan, 0, 0}, {1, 1, 1}), projection * toView).everywhere);
  EXPECT_TRUE(mayConflict(ScreenBox{}, at(0.5f)));
}

}  // namespace
}  // namespace pelmora::engine
