// Fuzz target for the CSV view parser. The first byte picks the separators (any ASCII pair, the
// usual ones, or a non-ASCII pair); the rest is the text. Checks, with each block classifier:
// exactly CsvParser's records and record lines; a field that is not decoded lies within the
// text; nothing comes after the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "tables/CsvParser.h"
#include "tables/CsvViewParser.h"

using namespace pelmora;

namespace {

void check(const std::string& text, char32_t d, char32_t q, Table::CsvViewParser::Unit unit) {
  CsvParser expected(text, d, q);
  Table::CsvViewParser views(text, d, q, unit);
  for (std::size_t records = 0;; ++records) {
    const std::vector<std::string>* want = expected.ParseLine();
    const std::vector<std::string_view>* got = views.ParseLine();
    if ((want == nullptr) != (got == nullptr)) std::abort();
    if (want == nullptr) break;
    if (want->size() != got->size() || expected.recordLine() != views.recordLine()) std::abort();
    for (std::size_t i = 0; i < got->size(); ++i) {
      if ((*want)[i] != (*got)[i]) std::abort();
      // A view is into the text or into the parser's own storage, never partly out of the text.
      const std::string_view v = (*got)[i];
      const auto lo = reinterpret_cast<std::uintptr_t>(text.data()), hi = lo + text.size();
      const auto at = reinterpret_cast<std::uintptr_t>(v.data());
      if (at >= lo && at < hi && at + v.size() > hi) std::abort();
    }
    if (records > (1u << 20)) std::abort();
  }
  if (views.ParseLine() != nullptr) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  // The text sits alone in its own allocation, so that a read past its end is caught.
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  char32_t d = U',', q = U'"';
  if (mode < 0x80) {
    d = mode & 0x7F;
    q = (mode * 7u + 3u) & 0x7F;
  } else if (mode >= 0xF0) {
    d = U'\u00A7';
    q = U'\u00AB';
  }

  // Every classifier: the widest this processor has, SSE2 and plain C++.
  using Unit = Table::CsvViewParser::Unit;
  for (const Unit unit : {Unit::Fastest, Unit::Sse2, Unit::Portable}) check(text, d, q, unit);
  return 0;
}
