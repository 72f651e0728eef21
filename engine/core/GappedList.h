// A list whose members each keep their own place in it: leaving is O(1) (the place becomes a
// gap) and the gaps are closed in one walk that keeps the order of the rest. Whole stages of
// renderers and animators come and go at once; a search-and-shift removal would make that
// quadratic. When to close the gaps is the owner's call (gapsPiledUp says when it pays).
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

/// The place of an object that is in no GappedList.
inline constexpr std::size_t kNotInList = ~std::size_t{0};

/// `Place` names the member's own std::size_t field, kNotInList while it is not a member.
template <class T, std::size_t T::*Place>
class GappedList {
 public:
  /// Appends `m` unless it is a member already.
  void add(T& m) {
    if (m.*Place != kNotInList) return;
    m.*Place = items_.size();
    items_.push_back(&m);
  }
  /// Leaves a gap where `m` was; false when it was no member.
  bool remove(T& m) {
    const std::size_t i = m.*Place;
    if (i >= items_.size() || items_[i] != &m) return false;
    items_[i] = nullptr;
    m.*Place = kNotInList;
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
      m->*Place = out;
      items_[out++] = m;
    }
    items_.resize(out);
    gaps_ = 0;
  }
  /// The gaps are many enough that closing them is worth a walk of the list.
  bool gapsPiledUp() const { return gaps_ > 32 && gaps_ * 2 > items_.size(); }
  std::size_t size() const { return items_.size() - gaps_; }
  /// The members in the order they joined; nullptr where one left and the gap is still open.
  const std::vector<T*>& items() const { return items_; }

 private:
  std::vector<T*> items_;
  std::size_t gaps_ = 0;
};

}  // namespace engine
