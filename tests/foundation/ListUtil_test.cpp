// ListUtil: the shuffle's exact draws, so a fixed seed always gives the same order.
#include "foundation/ListUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace pelmora;

namespace {

// Shuffles lists with generators of known seed and compares exact orders, so a change in the
// number, bounds or use of the draws shows up. Where the count of draws matters, a second
// generator with the same seed is compared afterwards.
TEST(ListUtil, FixedSeedGivesAFixedOrder) {
  // Seed 7 draws Next(5) = 1, Next(4) = 3, Next(3) = 1, Next(2) = 0.
  std::vector<std::string> list{"a", "b", "c", "d", "e"};
  SeededRandom random(7);
  // The draws swap from the end: index 4 with 1 gives a e c d b, 3 with itself changes nothing, 2
  // with 1 gives a c e d b, and 1 with 0 gives c a e d b.
  ListUtil::Shuffle(list, random);
  EXPECT_EQ(list, (std::vector<std::string>{"c", "a", "e", "d", "b"}));
  std::vector<int> ten{0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  SeededRandom r42(42);
  ListUtil::Shuffle(ten, r42);
  EXPECT_EQ(ten, (std::vector<int>{9, 0, 4, 2, 5, 7, 3, 8, 1, 6}));
}

TEST(ListUtil, TwoElementsTakeOneDrawWithBoundTwo) {
  // Seed 7 draws 0 (swap), seed 0 draws 1 (stay).
  std::vector<int> swapped{1, 2}, kept{1, 2};
  SeededRandom seven(7), zero(0);
  ListUtil::Shuffle(swapped, seven);
  ListUtil::Shuffle(kept, zero);
  EXPECT_EQ(swapped, (std::vector<int>{2, 1}));
  EXPECT_EQ(kept, (std::vector<int>{1, 2}));
  SeededRandom fresh(7);
  fresh.InternalSample();
  EXPECT_EQ(seven.InternalSample(), fresh.InternalSample());  // exactly one draw was taken
}

TEST(ListUtil, EmptyAndSingleListsTakeNoDraw) {
  std::vector<int> none, one{5};
  SeededRandom random(3), fresh(3);
  ListUtil::Shuffle(none, random);
  ListUtil::Shuffle(one, random);
  EXPECT_EQ(one, std::vector<int>{5});
  // Equal next samples show that neither call advanced the generator.
  EXPECT_EQ(random.InternalSample(), fresh.InternalSample());
}

TEST(ListUtil, SharedGeneratorKeepsTheElements) {
  std::vector<int> list(50);
  for (int i = 0; i < 50; ++i) list[static_cast<std::size_t>(i)] = i;
  // No seed is given here, so only the set of elements can be checked, not their order.
  ListUtil::Shuffle(list);
  std::vector<int> sorted = list;
  std::sort(sorted.begin(), sorted.end());
  for (int i = 0; i < 50; ++i) EXPECT_EQ(sorted[static_cast<std::size_t>(i)], i);
}

}  // namespace
