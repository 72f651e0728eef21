#include "tables/CsvBlockClassify.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define PELMORA_CSV_X86 1
#include <immintrin.h>
#endif

namespace Table {

CsvBlockMasks csvClassifyPortable(const char* block, char delimiter, char qualifier) {
  CsvBlockMasks m{0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const char c = block[i];
    m.qualifier |= std::uint64_t(c == qualifier) << i;
    m.delimiter |= std::uint64_t(c == delimiter) << i;
    m.lf |= std::uint64_t(c == '\n') << i;
  }
  return m;
}

#if defined(PELMORA_CSV_X86)

namespace {

__attribute__((target("sse2"))) std::uint64_t eq16x4(const __m128i (&x)[4], __m128i v) {
  std::uint64_t m = 0;
  for (int i = 0; i < 4; ++i)
    m |= std::uint64_t(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x[i], v)))) << (16 * i);
  return m;
}

__attribute__((target("sse2"))) CsvBlockMasks classifySse2(const char* block, char delimiter,
                                                           char qualifier) {
  __m128i x[4];
  for (int i = 0; i < 4; ++i) x[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(block + 16 * i));
  return {eq16x4(x, _mm_set1_epi8(qualifier)), eq16x4(x, _mm_set1_epi8(delimiter)),
          eq16x4(x, _mm_set1_epi8('\n'))};
}

__attribute__((target("avx2"))) std::uint64_t eq32x2(__m256i lo, __m256i hi, __m256i v) {
  const auto l = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, v)));
  const auto h = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, v)));
  return std::uint64_t(l) | (std::uint64_t(h) << 32);
}

__attribute__((target("avx2"))) CsvBlockMasks classifyAvx2(const char* block, char delimiter,
                                                           char qualifier) {
  const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
  const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block + 32));
  return {eq32x2(lo, hi, _mm256_set1_epi8(qualifier)), eq32x2(lo, hi, _mm256_set1_epi8(delimiter)),
          eq32x2(lo, hi, _mm256_set1_epi8('\n'))};
}

}  // namespace

CsvBlockClassifier csvBlockClassifier() {
  static const CsvBlockClassifier chosen = [] {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return &classifyAvx2;
    if (__builtin_cpu_supports("sse2")) return &classifySse2;
    return &csvClassifyPortable;
  }();
  return chosen;
}

#else

CsvBlockClassifier csvBlockClassifier() { return &csvClassifyPortable; }

#endif

}  // namespace Table
