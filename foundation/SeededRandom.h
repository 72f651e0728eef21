// Deterministic pseudo-random generator (Knuth's subtractive method). Stage generation depends on
// its exact sequence: every level must look the same on every device and in every run, so the
// arithmetic below is fixed to the bit and must not be "improved".
#pragma once

#include <array>
#include <cstdint>

namespace pelmora {

/// A deterministic pseudo-random generator (Knuth's subtractive method): the same seed gives the
/// same sequence on every device and in every run, which stage generation depends on.
class SeededRandom {
 public:
  /// Seeded from the system's millisecond tick count; for uses that need no repeatability.
  SeededRandom();
  /// Same seed, same sequence. A negative seed gives the sequence of its magnitude, and
  /// -2147483648 (which has none in 32 bits) that of 2147483647.
  explicit SeededRandom(int32_t Seed);

  /// The core draw: an integer in [0, 2147483646].
  int32_t InternalSample();
  /// One core draw scaled into [0, 1).
  double Sample();
  /// An integer in [minValue, maxValue), or minValue when they are equal. Always draws, even then.
  /// Throws engine::ArgumentOutOfRangeError, drawing nothing, when minValue > maxValue.
  int32_t Next(int32_t minValue, int32_t maxValue);
  /// An integer in [0, maxValue), or 0 when maxValue is 0. Always draws, even then.
  /// Throws engine::ArgumentOutOfRangeError, drawing nothing, when maxValue < 0.
  int32_t Next(int32_t maxValue);

 private:
  // Entry 0 is never used: the method indexes the table from 1 to 55.
  std::array<int32_t, 56> seeds{};
  int32_t inext = 0;
  int32_t inextp = 21;
};

}  // namespace pelmora
