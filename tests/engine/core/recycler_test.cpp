// The recycler's size classes: a block kept for one size is only handed out for sizes it holds.
#include "engine/core/Recycler.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <cstring>
#include <vector>

using namespace pelmora;

using namespace engine::detail;

namespace {

TEST(Recycler, SizeClassesRoundUpAndSplitAtEachGranule) {
  for (std::size_t size = 1; size <= kRecycleClasses * kRecycleGranule; ++size) {
    const std::size_t c = recycleClass(size);
    EXPECT_GE(c * kRecycleGranule, size) << size;        // a class's blocks hold every size in it
    EXPECT_LT((c - 1) * kRecycleGranule, size) << size;  // and no smaller class would
  }
  struct Case {
    std::size_t size, cls;
  };
  for (Case k :
       {Case{1, 1}, Case{16, 1}, Case{17, 2}, Case{32, 2}, Case{33, 3}, Case{511, 32}, Case{512, 32}})
    EXPECT_EQ(recycleClass(k.size), k.cls) << k.size;
}

TEST(Recycler, AKeptBlockComesBackOnlyForASizeOfItsClassAndHoldsIt) {
  if (!kRecycle) GTEST_SKIP() << "blocks are not kept under AddressSanitizer";
  // A fresh block is made as large as its class, so it can serve any size of it later.
  for (std::size_t size : {std::size_t{17}, std::size_t{100}}) {
    void* p = allocateFresh(size);
    EXPECT_GE(malloc_usable_size(p), recycleClass(size) * kRecycleGranule) << size;
    freeRecycled(p, size);
  }
  // Every size of a class gets the block back, filled to its last byte; the next class does not.
  for (std::size_t size : {std::size_t{17}, std::size_t{24}, std::size_t{100}, std::size_t{500}}) {
    void* p = allocateRecycled(size);
    std::memset(p, 0xab, size);
    freeRecycled(p, size);
    const std::size_t top = recycleClass(size) * kRecycleGranule;
    void* same = allocateRecycled(top);
    EXPECT_EQ(same, p) << size;
    std::memset(same, 0xcd, top);
    freeRecycled(same, top);
    void* larger = allocateRecycled(top + 1);
    EXPECT_NE(larger, p) << size;
    freeRecycled(larger, top + 1);
  }
  // Large blocks go back to the allocator: whatever is asked, it is served.
  std::vector<char*> big;
  for (std::size_t size : {std::size_t{513}, std::size_t{4096}}) {
    char* p = static_cast<char*>(allocateRecycled(size));
    std::memset(p, 1, size);
    big.push_back(p);
    freeRecycled(p, size);
  }
}

}  // namespace
