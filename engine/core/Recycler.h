// Storage for the many small things made when stages are built: objects (Object::operator new)
// and the lists that outgrow their owner (SmallVector). Freed blocks are kept per 16-byte size
// class for the next block of that size, per thread, instead of going back to the allocator.
#pragma once

#include <cstddef>

namespace engine::detail {
/// Storage of `size` bytes from the calling thread's recycler (the general allocator for large
/// sizes, and always under AddressSanitizer).
void* allocateRecycled(std::size_t size);
/// Gives back storage from allocateRecycled; `size` is the size it was asked for.
void freeRecycled(void* p, std::size_t size) noexcept;
}  // namespace engine::detail
