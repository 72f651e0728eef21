// Where the bytes that act in CSV lie in a block of 64: one bit per byte, for the qualifier, the
// delimiter and LF. The widest vector unit the processor has is chosen once, at run time.
#pragma once

#include <cstdint>

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PELMORA_CSV_X86 1
#include <immintrin.h>
#endif

namespace pelmora {

namespace Table {

/// Where the separators are in one 64-byte block: bit i stands for byte i of the block.
struct CsvBlockMasks {
  /// The qualifier's bytes.
  std::uint64_t qualifier;
  /// The delimiter's bytes.
  std::uint64_t delimiter;
  /// The line feeds.
  std::uint64_t lf;
};

/// Classifies the 64 bytes at `block` (all must be readable).
using CsvBlockClassifier = CsvBlockMasks (*)(const char* block, char delimiter, char qualifier);

/// The fastest classifier for this processor (AVX2, SSE2, or plain C++).
CsvBlockClassifier csvBlockClassifier();

/// The plain C++ one, for any processor (and to check the others against).
CsvBlockMasks csvClassifyPortable(const char* block, char delimiter, char qualifier);

#if defined(PELMORA_CSV_X86)
// Inline forms, for loops compiled once per instruction set (a call per block costs more than
// the block).
__attribute__((target("sse2"), always_inline)) inline CsvBlockMasks csvClassifySse2(const char* block,
                                                                                    char delimiter,
                                                                                    char qualifier) {
  const __m128i vq = _mm_set1_epi8(qualifier), vd = _mm_set1_epi8(delimiter), vl = _mm_set1_epi8('\n');
  CsvBlockMasks m{0, 0, 0};
  for (int i = 0; i < 4; ++i) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
    const auto bits = [&](__m128i v) __attribute__((target("sse2"))) {
      return std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(v))) << (16 * i);
    };
    m.qualifier |= bits(_mm_cmpeq_epi8(x, vq));
    m.delimiter |= bits(_mm_cmpeq_epi8(x, vd));
    m.lf |= bits(_mm_cmpeq_epi8(x, vl));
  }
  return m;
}

__attribute__((target("avx2"))) inline CsvBlockMasks csvClassifyAvx2(const char* block, char delimiter,
                                                                     char qualifier) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  const auto bits = [](__m256i l, __m256i h) __attribute__((target("avx2"))) {
    return std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(l))) |
           (std::uint64_t(static_cast<std::uint32_t>(_mm256_movemask_epi8(h))) << 32);
  };
  const __m256i vq = _mm256_set1_epi8(qualifier), vd = _mm256_set1_epi8(delimiter),
                vl = _mm256_set1_epi8('\n');
  return {bits(_mm256_cmpeq_epi8(lo, vq), _mm256_cmpeq_epi8(hi, vq)),
          bits(_mm256_cmpeq_epi8(lo, vd), _mm256_cmpeq_epi8(hi, vd)),
          bits(_mm256_cmpeq_epi8(lo, vl), _mm256_cmpeq_epi8(hi, vl))};
}
#endif

/// Whether this processor has AVX2, the carry-less multiply and the bit instructions BMI1 and BMI2
/// (decided once).
bool csvHasAvx2();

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

#if defined(PELMORA_CSV_X86)
/// prefixXor in one instruction: a carry-less multiply by all ones.
__attribute__((target("sse2,pclmul"))) inline std::uint64_t prefixXorClmul(std::uint64_t x) {
  const __m128i product =
      _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0);
  return static_cast<std::uint64_t>(_mm_cvtsi128_si64(product));
}
#endif

}  // namespace Table

}  // namespace pelmora
