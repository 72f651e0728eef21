// A list that keeps its first N elements inside itself. An object's components and a
// transform's children are a handful each, so most lists need no storage of their own: making,
// walking and destroying a copy then costs one allocation and one cache line fewer per object.
// Longer lists move to recycled storage. Elements are trivially copyable (pointers), and the list
// stays where it was made (it is not moved; swap exchanges contents, a copy copies them).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <type_traits>

#include "engine/core/Recycler.h"

namespace pelmora {

namespace engine {

/// A list of plain values (pointers) that keeps its first N inside itself and grows into recycled
/// storage past that. It is copied or swapped, never moved, and iterators last until it changes.
template <class T, std::size_t N>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds plain values such as pointers");
  static_assert(N > 0);

 public:
  /// The element type (trivially copyable).
  using value_type = T;
  /// Counts and indices.
  using size_type = std::size_t;
  /// A plain pointer into the elements.
  using iterator = T*;
  /// A read-only pointer into the elements.
  using const_iterator = const T*;

  SmallVector() = default;
  /// Copies the elements; a copy of up to N elements allocates nothing.
  SmallVector(const SmallVector& other) {
    if (other.size_ > N) [[unlikely]] {
      assign(other.begin(), other.end());
      return;
    }
    // The usual copy (a renderer's one material): into the inline storage, with no capacity check.
    for (size_type i = 0; i < other.size_; ++i) inline_[i] = other.data_[i];
    size_ = other.size_;
  }
  /// Replaces the elements with other's; keeps storage that is already large enough.
  SmallVector& operator=(const SmallVector& other) {
    if (this != &other) assign(other.begin(), other.end());
    return *this;
  }
  ~SmallVector() { freeHeap(); }

  /// The first element.
  T* begin() { return data_; }
  /// Past the last element.
  T* end() { return data_ + size_; }
  /// The first element.
  const T* begin() const { return data_; }
  /// Past the last element.
  const T* end() const { return data_ + size_; }
  /// The last element, for walking backwards.
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  /// Before the first element.
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
  /// The number of elements.
  size_type size() const { return size_; }
  /// True when there are no elements.
  bool empty() const { return size_ == 0; }
  /// Element i, unchecked: i must be below size().
  T& operator[](size_type i) { return data_[i]; }
  /// Element i, unchecked: i must be below size().
  const T& operator[](size_type i) const { return data_[i]; }

  /// Appends `value`, growing the storage when full (iterators are then invalid).
  void push_back(T value) {
    if (size_ == capacity_) [[unlikely]]
      grow(size_ + 1);
    data_[size_++] = value;
  }
  /// Makes room for n elements without further allocation; never shrinks.
  void reserve(size_type n) {
    if (n > capacity_) grow(n);
  }
  /// Replaces the elements with [first, last), which must not point into this list.
  template <class It>
  void assign(It first, It last) {
    size_ = 0;
    reserve(static_cast<size_type>(std::distance(first, last)));
    for (; first != last; ++first) data_[size_++] = *first;
  }

  /// Inserts `value` before `pos` and returns where it went; later elements move up.
  iterator insert(const_iterator pos, T value) {
    const size_type at = static_cast<size_type>(pos - data_);
    if (size_ == capacity_) grow(size_ + 1);
    std::memmove(data_ + at + 1, data_ + at, (size_ - at) * sizeof(T));
    data_[at] = value;
    ++size_;
    return data_ + at;
  }
  /// Removes [first, last) and returns the position after them; order is kept.
  iterator erase(const_iterator first, const_iterator last) {
    const size_type at = static_cast<size_type>(first - data_);
    const size_type n = static_cast<size_type>(last - first);
    std::memmove(data_ + at, data_ + at + n, (size_ - at - n) * sizeof(T));
    size_ -= n;
    return data_ + at;
  }
  /// Removes the element at `pos` and returns the position after it.
  iterator erase(const_iterator pos) { return erase(pos, pos + 1); }

  /// Exchanges contents with `other`; allocates nothing.
  void swap(SmallVector& other) noexcept {
    if (onHeap() && other.onHeap()) {
      std::swap(data_, other.data_);
      std::swap(size_, other.size_);
      std::swap(capacity_, other.capacity_);
      return;
    }
    // At least one keeps its elements inside itself: exchange through a copy of this one.
    T* heap = onHeap() ? data_ : nullptr;
    const size_type size = size_, capacity = capacity_;
    T local[N];
    if (!heap) std::memcpy(local, inline_, size * sizeof(T));
    adopt(other);
    if (heap) {
      other.data_ = heap;
    } else {
      other.data_ = other.inline_;
      std::memcpy(other.inline_, local, size * sizeof(T));
    }
    other.size_ = static_cast<std::uint32_t>(size);
    other.capacity_ = static_cast<std::uint32_t>(capacity);
  }

 private:
  bool onHeap() const { return data_ != inline_; }
  // Takes other's contents; other is left for the caller to refill.
  void adopt(SmallVector& other) {
    if (other.onHeap()) {
      data_ = other.data_;
    } else {
      data_ = inline_;
      std::memcpy(inline_, other.inline_, other.size_ * sizeof(T));
    }
    size_ = other.size_;
    capacity_ = other.capacity_;
  }
  [[gnu::noinline]] void grow(size_type atLeast) {
    size_type capacity = capacity_ * 2;
    if (capacity < atLeast) capacity = atLeast;
    auto* heap = static_cast<T*>(detail::allocateRecycled(capacity * sizeof(T)));
    std::memcpy(heap, data_, size_ * sizeof(T));
    freeHeap();
    data_ = heap;
    capacity_ = static_cast<std::uint32_t>(capacity);
  }
  void freeHeap() {
    if (onHeap()) detail::freeRecycled(data_, capacity_ * sizeof(T));
  }

  T* data_ = inline_;
  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = N;
  T inline_[N];
};

/// Removes every element equal to `value`; how many went.
template <class T, std::size_t N, class U>
std::size_t erase(SmallVector<T, N>& v, const U& value) {
  T* out = v.begin();
  for (T* it = v.begin(); it != v.end(); ++it)
    if (!(*it == value)) *out++ = *it;
  const auto removed = static_cast<std::size_t>(v.end() - out);
  v.erase(out, v.end());
  return removed;
}

}  // namespace engine

}  // namespace pelmora
