#include "tables/CsvBlockClassify.h"

#include <bit>
#include <cstring>

namespace pelmora {

namespace Table {

namespace {

// One bit per byte of `word` equal to `c` (bit i for byte i in memory order), eight bytes at once:
// the zero test is exact (no carry crosses a byte), and a multiply gathers the eight high bits.
std::uint64_t equalBytes(std::uint64_t word, unsigned char c) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ull, kLow7 = 0x7F7F7F7F7F7F7F7Full;
  const std::uint64_t t = word ^ (kOnes * c);
  const std::uint64_t zero = ~(((t & kLow7) + kLow7) | t) & ~kLow7;
  return ((zero >> 7) * 0x0102040810204080ull) >> 56;
}

}  // namespace

CsvBlockMasks csvClassifyPortable(const char* block, char delimiter, char qualifier) {
  CsvBlockMasks m{0, 0, 0};
  if constexpr (std::endian::native == std::endian::little) {
    for (int i = 0; i < 8; ++i) {
      std::uint64_t word;
      std::memcpy(&word, block + 8 * i, 8);
      m.qualifier |= equalBytes(word, static_cast<unsigned char>(qualifier)) << (8 * i);
      m.delimiter |= equalBytes(word, static_cast<unsigned char>(delimiter)) << (8 * i);
      m.lf |= equalBytes(word, '\n') << (8 * i);
    }
  } else {
    for (int i = 0; i < 64; ++i) {
      const char c = block[i];
      m.qualifier |= std::uint64_t(c == qualifier) << i;
      m.delimiter |= std::uint64_t(c == delimiter) << i;
      m.lf |= std::uint64_t(c == '\n') << i;
    }
  }
  return m;
}

#if defined(PELMORA_CSV_X86)

namespace {

__attribute__((target("sse2"))) CsvBlockMasks classifySse2(const char* block, char delimiter,
                                                           char qualifier) {
  return csvClassifySse2(block, delimiter, qualifier);
}

__attribute__((target("avx2"))) CsvBlockMasks classifyAvx2(const char* block, char delimiter,
                                                           char qualifier) {
  return csvClassifyAvx2(block, delimiter, qualifier);
}

}  // namespace

bool csvHasAvx2() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("pclmul") != 0 &&
           __builtin_cpu_supports("bmi") != 0 && __builtin_cpu_supports("bmi2") != 0;
  }();
  return has;
}

CsvBlockClassifier csvBlockClassifier() { return csvHasAvx2() ? &classifyAvx2 : &classifySse2; }

#else

bool csvHasAvx2() { return false; }
CsvBlockClassifier csvBlockClassifier() { return &csvClassifyPortable; }

#endif

}  // namespace Table

}  // namespace pelmora
