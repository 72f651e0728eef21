// Small lists that belong to one engine object (a scene object's components, a transform's
// children, a renderer's materials) come and go with their objects by the thousand when stages
// are built. A PooledVector takes its storage from the same per-size recycler as the objects
// themselves (see Object::operator new) instead of the general allocator; otherwise it is a
// std::vector.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

namespace detail {
/// Storage of `size` bytes from the calling thread's recycler (the general allocator for large
/// sizes, and always under AddressSanitizer).
void* allocateRecycled(std::size_t size);
/// Gives back storage from allocateRecycled; `size` is the size it was asked for.
void freeRecycled(void* p, std::size_t size) noexcept;
}  // namespace detail

template <class T>
struct RecyclingAllocator {
  using value_type = T;
  RecyclingAllocator() noexcept = default;
  template <class U>
  RecyclingAllocator(const RecyclingAllocator<U>&) noexcept {}
  T* allocate(std::size_t n) { return static_cast<T*>(detail::allocateRecycled(n * sizeof(T))); }
  void deallocate(T* p, std::size_t n) noexcept { detail::freeRecycled(p, n * sizeof(T)); }
  template <class U>
  bool operator==(const RecyclingAllocator<U>&) const noexcept {
    return true;  // every instance draws from the same recycler
  }
};

template <class T>
using PooledVector = std::vector<T, RecyclingAllocator<T>>;

}  // namespace engine
