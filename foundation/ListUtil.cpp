// The shared generator behind ListUtil's one-argument Shuffle.
#include "foundation/ListUtil.h"

namespace pelmora {

SeededRandom& ListUtil::rng() {
  static thread_local SeededRandom generator;  // one per thread, like the world that shuffles
  return generator;
}

}  // namespace pelmora
