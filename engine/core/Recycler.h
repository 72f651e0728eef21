// Storage for the many small things made when stages are built: objects (Object::operator new)
// and the lists that outgrow their owner (SmallVector). Freed blocks are kept per 16-byte size
// class for the next block of that size, per thread, instead of going back to the allocator.
// Taking and giving back a kept block is inline: a stage makes hundreds of objects of a few sizes.
#pragma once

#include <array>
#include <cstddef>

namespace pelmora {

namespace engine::detail {

// Under AddressSanitizer every block is fresh, so a use after destruction is still caught.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kRecycle = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kRecycle = false;
#else
inline constexpr bool kRecycle = true;
#endif
#else
inline constexpr bool kRecycle = true;
#endif
inline constexpr std::size_t kRecycleGranule = 16;
inline constexpr std::size_t kRecycleClasses = 33;  // up to 512 bytes; larger blocks are not kept

struct FreeBlock {
  FreeBlock* next;
};
/// The calling thread's kept blocks, by size class. Plain data, so reading it needs no per-thread
/// set-up check; a separate guard hands the blocks back when the thread ends.
struct RecycledBlocks {
  std::array<FreeBlock*, kRecycleClasses> lists{};
};
extern constinit thread_local RecycledBlocks tRecycled;

constexpr std::size_t recycleClass(std::size_t size) {
  return (size + kRecycleGranule - 1) / kRecycleGranule;
}

/// A block from the allocator, when none of the size is kept.
void* allocateFresh(std::size_t size);
/// Everything giving a block back may meet but rarely does: null, a large block, a thread that
/// keeps nothing yet or has ended.
void freeUncommon(void* p, std::size_t size) noexcept;

/// Storage of `size` bytes from the calling thread's recycler (the general allocator for large
/// sizes, and always under AddressSanitizer).
inline void* allocateRecycled(std::size_t size) {
  const std::size_t c = recycleClass(size);
  if (kRecycle && c < kRecycleClasses)
    if (FreeBlock* b = tRecycled.lists[c]) {
      tRecycled.lists[c] = b->next;
      // Objects of a size are usually made in runs (a whole copy of a template): asking for the
      // next block now means the next allocation does not wait for it.
      if (b->next) __builtin_prefetch(b->next, 1);
      return b;
    }
  return allocateFresh(size);
}

/// Gives back storage from allocateRecycled; `size` is the size it was asked for.
inline void freeRecycled(void* p, std::size_t size) noexcept {
  const std::size_t c = recycleClass(size);
  if (kRecycle && p && c < kRecycleClasses)
    if (FreeBlock*& head = tRecycled.lists[c]) {  // a thread that keeps blocks of this size already
      auto* b = static_cast<FreeBlock*>(p);
      b->next = head;
      head = b;
      return;
    }
  freeUncommon(p, size);
}

}  // namespace engine::detail

}  // namespace pelmora
