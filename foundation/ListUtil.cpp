// The shared generator behind ListUtil's one-argument Shuffle.
#include "foundation/ListUtil.h"

SeededRandom& ListUtil::rng() {
  static SeededRandom generator;
  return generator;
}
