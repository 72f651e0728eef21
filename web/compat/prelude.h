// Force-included into every web-build source: what emscripten 3.1.6's libc++ 14 lacks of the
// C++20 library the code base uses.
#pragma once

#include <algorithm>
#include <functional>
#include <ranges>
#include <utility>

#include "charconv_float.h"

#if defined(_LIBCPP_VERSION) && _LIBCPP_VERSION < 15000
namespace std::ranges {
template <class R, class Pred>
constexpr bool all_of(R&& range, Pred pred) {
  for (auto&& element : range)
    if (!std::invoke(pred, element)) return false;
  return true;
}
}  // namespace std::ranges
#endif
