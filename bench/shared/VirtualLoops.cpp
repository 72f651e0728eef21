/*
 * Calls through each pointer in index order, without a null check.
 */
#include "bench/shared/VirtualLoops.h"

namespace bench {

void updateEach(engine::Component* const* items, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) items[i]->onUpdate();
}

}  // namespace bench
