// The broad-phase tree against brute force under random inserts, moves and removals, and its
// height staying logarithmic when leaves arrive in lane order.
#include "engine/physics/AabbTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>

using namespace pelmora;

namespace pelmora::engine {
namespace {

// h is half an edge: with h = 0.3 a box centred at z = 5000 spans 4999.7 to 5000.3.
Aabb boxAt(Vector3 c, float h) { return {c - Vector3{h, h, h}, c + Vector3{h, h, h}}; }

TEST(AabbTree, QueriesMatchBruteForceThroughInsertMoveRemove) {
  // A fixed seed repeats the same run of operations each time, so a failing round can be
  // reproduced.
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(0.0f, 100.0f), size(0.1f, 3.0f), step(-2.0f, 2.0f);
  AabbTree tree;
  std::map<uint32_t, std::pair<int32_t, Aabb>> live;  // user data -> proxy, tight box
  uint32_t next = 0;
  auto check = [&] {
    ASSERT_TRUE(tree.isConsistent());
    for (int q = 0; q < 20; ++q) {
      Aabb query = boxAt({pos(rng), pos(rng), pos(rng)}, size(rng) * 4);
      std::set<uint32_t> got, want;
      tree.query(query, [&](uint32_t u) { got.insert(u); });
      for (const auto& [u, entry] : live) {
        // The expected set uses the stored fat boxes, not the tight ones, because a query also
        // reports leaves whose margin alone reaches it.
        if (tree.fatBox(entry.first).overlaps(query)) want.insert(u);
        // Stored boxes always hold the tight box.
        ASSERT_TRUE(tree.fatBox(entry.first).contains(entry.second));
      }
      ASSERT_EQ(got, want);
    }
  };
  for (int round = 0; round < 300; ++round) {
    int op = static_cast<int>(rng() % 3);
    // Below ten live boxes every round inserts, which keeps the modulus by live.size() in the
    // other two branches above zero.
    if (op == 0 || live.size() < 10) {
      Aabb b = boxAt({pos(rng), pos(rng), pos(rng)}, size(rng));
      live[next] = {tree.insert(b, next, 0.1f), b};
      ++next;
    } else if (op == 1) {
      auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
      Vector3 d{step(rng), step(rng), step(rng)};
      Aabb b{it->second.second.lo + d, it->second.second.hi + d};
      tree.move(it->second.first, b, d, 0.1f);
      // The tight box is updated whether or not move() had to store a new fat box, or the
      // containment check would compare against an old position.
      it->second.second = b;
    } else {
      auto it = std::next(live.begin(), static_cast<long>(rng() % live.size()));
      tree.remove(it->second.first);
      live.erase(it);
    }
    if (round % 25 == 0) check();
  }
  check();
  EXPECT_EQ(tree.leafCount(), static_cast<int>(live.size()));
}

TEST(AabbTree, StaysShallowWhenFilledInLaneOrder) {
  AabbTree tree;
  const int n = 20000;
  for (int i = 0; i < n; ++i) tree.insert(boxAt({0, 0, i * 0.5f}, 0.3f), static_cast<uint32_t>(i));
  EXPECT_TRUE(tree.isConsistent());
  // For 20000 leaves log2 is about 14.3, so the limit is 28 + 2 = 30, while a list-like tree would
  // be thousands high.
  EXPECT_LE(tree.height(), static_cast<int>(2.0 * std::log2(n)) + 2);
  int hits = 0;
  tree.query(boxAt({0, 0, 5000}, 0.5f), [&](uint32_t) { ++hits; });
  EXPECT_EQ(hits, 3);  // z = 4999.5, 5000, 5000.5
}

TEST(AabbTree, SmallMovesStayInsideFatBox) {
  AabbTree tree;
  int32_t p = tree.insert(boxAt({}, 1), 0, 0.5f);
  // Inserting with margin 0.5 stored x up to 1.5; the moved box ends at 1.2 and still fits. The
  // next move ends at 3 and does not.
  EXPECT_FALSE(tree.move(p, boxAt({0.2f, 0, 0}, 1), {0.2f, 0, 0}, 0.5f));
  EXPECT_TRUE(tree.move(p, boxAt({2, 0, 0}, 1), {1.8f, 0, 0}, 0.5f));
  // Look-ahead stretches the box in the direction of motion only.
  EXPECT_GT(tree.fatBox(p).hi.x, 3.5f + 1.8f);
  // The trailing side gets the margin alone: 2 - 1 - 0.5 = 0.5.
  EXPECT_FLOAT_EQ(tree.fatBox(p).lo.x, 0.5f);
}

}  // namespace
}  // namespace pelmora::engine
