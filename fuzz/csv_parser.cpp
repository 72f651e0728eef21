// Fuzz target for the CSV tokenizer. The first byte picks the separators; the rest is the text.
// Checks: the fast path gives exactly the records and line numbers of the decoding path; the
// decoding path with non-ASCII separators agrees with the fast path on the same text with the
// separators swapped in; the streaming tokenizer, fed in small chunks, gives the same records and
// lines; no record is empty; nothing comes after the end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tables/CsvJsonLines.h"
#include "tables/CsvParser.h"
#include "tables/CsvStreamParser.h"

using namespace pelmora;

namespace {

struct Read {
  std::vector<std::vector<std::string>> records;
  std::vector<int> lines;
};

Read readAll(CsvParser parser) {
  Read r;
  while (std::vector<std::string>* rec = parser.ParseLine()) {
    if (rec->empty()) std::abort();
    r.records.push_back(*rec);
    r.lines.push_back(parser.recordLine());
    if (r.records.size() > (1u << 20)) std::abort();
  }
  if (parser.ParseLine() != nullptr) std::abort();
  return r;
}

class Collect final : public Table::CsvStreamParser::Sink {
 public:
  Read read;
  void beginRecord(std::int64_t line) override {
    read.records.emplace_back();
    read.lines.push_back(static_cast<int>(line));
  }
  void fieldText(std::string_view piece) override { field_ += piece; }
  void endField(std::string_view last) override {
    field_ += last;
    read.records.back().push_back(std::move(field_));
    field_.clear();
  }
  void endRecord() override {}

 private:
  std::string field_;
};

Read streamAll(const std::string& text, char32_t d, char32_t q, std::size_t chunk) {
  Collect sink;
  Table::CsvStreamParser parser(sink, d, q);
  for (std::size_t at = 0; at < text.size(); at += chunk)
    parser.consume(std::string_view(text).substr(at, chunk));
  parser.consume({}, true);
  return sink.read;
}

bool same(const Read& a, const Read& b) { return a.records == b.records && a.lines == b.lines; }

std::string replaceAll(const std::string& s, char from, const std::string& to) {
  std::string out;
  for (char c : s) {
    if (c == from)
      out += to;
    else
      out += c;
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t mode = data[0];
  const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

  // ASCII separators: any pair, so the fast path meets white-space and control separators too.
  const char32_t d = mode & 0x7F;
  const char32_t q = (mode & 0x80) ? U'"' : (mode * 7u + 3u) & 0x7F;
  const Read fast = readAll(CsvParser(text, d, q));
  const Read reference = readAll(CsvParser::referenceParser(text, d, q));
  if (!same(fast, reference)) std::abort();
  if (d != q && d != U'\n' && d != U'\r' && q != U'\n' && q != U'\r' &&
      !same(streamAll(text, d, q, 1 + mode % 7), fast))
    std::abort();

  // The usual separators against non-ASCII ones swapped into the same text.
  const std::string section = "\xC2\xA7", guillemet = "\xC2\xAB";
  if (text.find(section) == std::string::npos && text.find(guillemet) == std::string::npos) {
    const Read plain = readAll(CsvParser(text, U',', U'"'));
    const std::string swapped = replaceAll(replaceAll(text, ',', section), '"', guillemet);
    Read expected = plain;
    for (auto& rec : expected.records)
      for (auto& f : rec) f = replaceAll(replaceAll(f, ',', section), '"', guillemet);
    if (!same(readAll(CsvParser(swapped, U'\u00A7', U'\u00AB')), expected)) std::abort();
    for (const auto& rec : plain.records) (void)Table::recordToJson(rec);
  }
  return 0;
}
