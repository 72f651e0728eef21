#include "engine/core/Recycler.h"

#include <new>

namespace pelmora {

namespace engine::detail {

constinit thread_local RecycledBlocks tRecycled;
namespace {
constinit thread_local bool tRecyclerGone = false;  // the thread's blocks are handed back already
struct RecyclerGuard {
  ~RecyclerGuard() {
    for (FreeBlock*& head : tRecycled.lists)
      while (head) {
        FreeBlock* b = head;
        head = b->next;
        ::operator delete(b);
      }
    tRecyclerGone = true;
  }
};
}  // namespace

void* allocateFresh(std::size_t size) {
  // A kept size is asked for whole, so the block can be kept when it is given back.
  const std::size_t c = recycleClass(size);
  return ::operator new(kRecycle&& c < kRecycleClasses ? c * kRecycleGranule : size);
}

void freeUncommon(void* p, std::size_t size) noexcept {
  if (!p) return;
  const std::size_t c = recycleClass(size);
  if (!kRecycle || c >= kRecycleClasses || tRecyclerGone) {
    ::operator delete(p);
    return;
  }
  thread_local RecyclerGuard guard;  // the first block this thread keeps: hand them back at its end
  (void)guard;
  auto* b = static_cast<FreeBlock*>(p);
  b->next = tRecycled.lists[c];
  tRecycled.lists[c] = b;
}

}  // namespace engine::detail

}  // namespace pelmora
