#include <gtest/gtest.h>

#include <vector>

#include "engine/core/SmallVector.h"

using namespace pelmora;

namespace {

using engine::SmallVector;
using List = SmallVector<int*, 2>;

int cells[8];

std::vector<int*> contents(const List& v) { return {v.begin(), v.end()}; }

void fill(List& v, int n) {
  for (int i = 0; i < n; ++i) v.push_back(&cells[i]);
}

TEST(SmallVector, KeepsOrderThroughGrowthInsertAndErase) {
  List v;
  fill(v, 5);  // past the two kept inside
  EXPECT_EQ(contents(v), (std::vector<int*>{&cells[0], &cells[1], &cells[2], &cells[3], &cells[4]}));
  v.insert(v.begin() + 1, &cells[7]);
  v.erase(v.begin() + 3);
  EXPECT_EQ(contents(v), (std::vector<int*>{&cells[0], &cells[7], &cells[1], &cells[3], &cells[4]}));
  EXPECT_EQ(erase(v, &cells[7]), 1u);
  EXPECT_EQ(erase(v, &cells[6]), 0u);
  EXPECT_EQ(contents(v), (std::vector<int*>{&cells[0], &cells[1], &cells[3], &cells[4]}));
}

TEST(SmallVector, InsertingIntoAFullInlineListMovesItOut) {
  List v;
  fill(v, 2);
  v.insert(v.begin(), &cells[5]);
  EXPECT_EQ(contents(v), (std::vector<int*>{&cells[5], &cells[0], &cells[1]}));
}

// Each side may keep its elements inside itself or on the heap; every pairing must trade them.
TEST(SmallVector, SwapTradesContentsWhereverEachKeepsThem) {
  for (int a : {1, 4})
    for (int b : {0, 2, 5}) {
      List x, y;
      fill(x, a);
      for (int i = 0; i < b; ++i) y.push_back(&cells[7 - i]);
      const auto before_x = contents(x), before_y = contents(y);
      x.swap(y);
      EXPECT_EQ(contents(x), before_y) << a << " with " << b;
      EXPECT_EQ(contents(y), before_x) << a << " with " << b;
      y.swap(x);  // and back, now from the other side
      EXPECT_EQ(contents(x), before_x) << a << " with " << b;
    }
}

TEST(SmallVector, ACopyOwnsItsElements) {
  for (int n : {0, 1, 2, 3}) {  // empty, inside, full inside, moved out
    List v;
    fill(v, n);
    const std::vector<int*> before = contents(v);
    List copy(v);
    if (n > 0) v[0] = &cells[7];
    EXPECT_EQ(contents(copy), before) << n;
    copy.push_back(&cells[8]);  // and it grows on its own
    EXPECT_EQ(copy.size(), before.size() + 1) << n;
    EXPECT_EQ(v.size(), before.size()) << n;
  }
}

}  // namespace
