// Where the bytes that act in CSV lie in a block of 64: one bit per byte, for the qualifier, the
// delimiter and LF. The widest vector unit the processor has is chosen once, at run time.
#pragma once

#include <cstdint>

namespace Table {

struct CsvBlockMasks {
  std::uint64_t qualifier;
  std::uint64_t delimiter;
  std::uint64_t lf;
};

/// Classifies the 64 bytes at `block` (all must be readable).
using CsvBlockClassifier = CsvBlockMasks (*)(const char* block, char delimiter, char qualifier);

/// The fastest classifier for this processor (AVX2, SSE2, or plain C++).
CsvBlockClassifier csvBlockClassifier();

/// The plain C++ one, for any processor (and to check the others against).
CsvBlockMasks csvClassifyPortable(const char* block, char delimiter, char qualifier);

/// Bit i set when an odd number of the bits 0..i of `x` are set: with `x` the qualifiers of a
/// block, the bytes from an opening qualifier up to (not including) its closing one.
constexpr std::uint64_t prefixXor(std::uint64_t x) {
  x ^= x << 1;
  x ^= x << 2;
  x ^= x << 4;
  x ^= x << 8;
  x ^= x << 16;
  x ^= x << 32;
  return x;
}

}  // namespace Table
