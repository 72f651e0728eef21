#include "tables/CsvBlockClassify.h"

namespace pelmora {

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
    return __builtin_cpu_supports("avx2") != 0;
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
