// In-place shuffling of lists: Fisher-Yates from the end, with one draw Next(n) per step for
// n = count, count - 1, ..., 2, so a generator with a fixed seed always gives the same order.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "engine/base/Errors.h"
#include "foundation/SeededRandom.h"

namespace pelmora {

/// In-place shuffling of lists (Fisher-Yates from the end, one Next(n) draw per step), so a generator
/// with a fixed seed always gives the same order.
class ListUtil {
 public:
  ListUtil() = delete;

  /// The program-wide generator, seeded from the clock when first used: differs per run.
  static SeededRandom& rng();

  /// Shuffles `list` with the program-wide generator (rng()), so the order differs per run.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    Shuffle(list, rng());
  }

  /// Shuffles `list` with `random`; throws ArgumentOutOfRangeError for a list longer than INT32_MAX.
  template <class T>
  static void Shuffle(std::vector<T>& list, SeededRandom& random) {
    if (list.size() > static_cast<std::size_t>(INT32_MAX))
      throw engine::ArgumentOutOfRangeError(
          "ListUtil.Shuffle: the list has more elements than a draw can index.");
    auto n = static_cast<int32_t>(list.size());
    while (n > 1) {
      int32_t k = random.Next(n);
      --n;
      using std::swap;
      swap(list[static_cast<std::size_t>(k)], list[static_cast<std::size_t>(n)]);
    }
  }
};

}  // namespace pelmora
