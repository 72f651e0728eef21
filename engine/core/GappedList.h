// A list whose members each keep their own place in it: leaving is O(1) (the place becomes a
// gap) and the gaps are closed in one walk that keeps the order of the rest. Whole stages of
// renderers, animators and colliders come and go at once; a search-and-shift removal would make
// that quadratic. When to close the gaps is the owner's call (gapsPiledUp says when it pays). The
// world's per-frame lists and the physics world's joining colliders are lists of this kind too.
#pragma once

#include <cstddef>
#include <type_traits>
#include <utility>
#include <vector>

namespace pelmora {

namespace engine {

/// The place of an object that is in no GappedList (for members whose place is a std::size_t).
inline constexpr std::size_t kNotInList = ~std::size_t{0};

/// `Place` names the member's own field holding its place (an unsigned integer), all bits set
/// while it is not a member.
template <class T, auto Place>
class GappedList {
 public:
  /// The type of the member's place field.
  using Index = std::remove_reference_t<decltype(std::declval<T&>().*Place)>;
  static_assert(std::is_unsigned_v<Index>, "a member's place is an unsigned integer");
  /// The place of a non-member.
  static constexpr Index kOut = static_cast<Index>(~Index{0});

  /// Appends `m` unless it is a member already.
  void add(T& m) {
    if (m.*Place != kOut) return;
    m.*Place = static_cast<Index>(items_.size());
    items_.push_back(&m);
  }
  /// Puts `m` (no member) at `index` of items(), moving the members from there on one place up.
  /// Out of line: only a member that comes back between others needs it.
  [[gnu::noinline]] void insertAt(T& m, std::size_t index) {
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), &m);
    for (std::size_t i = index; i < items_.size(); ++i)
      if (T* at = items_[i]) at->*Place = static_cast<Index>(i);
  }
  /// Leaves a gap where `m` was; false when it was no member.
  bool remove(T& m) {
    const Index i = m.*Place;
    if (i >= items_.size() || items_[i] != &m) return false;
    items_[i] = nullptr;
    m.*Place = kOut;
    ++gaps_;
    return true;
  }
  /// Closes every gap, keeping the order of the members. Out of line: joining, which checks
  /// whether to close them first, stays a handful of instructions.
  [[gnu::noinline]] void compact() {
    if (gaps_ == 0) return;
    std::size_t out = 0;
    for (T* m : items_) {
      if (!m) continue;
      m->*Place = static_cast<Index>(out);
      items_[out++] = m;
    }
    items_.resize(out);
    gaps_ = 0;
  }
  /// Every member leaves; the storage is kept for the next ones.
  void clear() {
    for (T* m : items_)
      if (m) m->*Place = kOut;
    items_.clear();
    gaps_ = 0;
  }
  /// The gaps are many enough that closing them is worth a walk of the list.
  bool gapsPiledUp() const { return gaps_ > 32 && gaps_ * 2 > items_.size(); }
  /// The number of members (gaps not counted).
  std::size_t size() const { return items_.size() - gaps_; }
  /// The number of gaps not yet closed by compact().
  std::size_t gaps() const { return gaps_; }
  /// The members in their order; nullptr where one left and the gap is still open.
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::size_t gaps_ = 0;
};

}  // namespace engine

}  // namespace pelmora
