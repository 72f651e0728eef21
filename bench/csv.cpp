// Throughput of the CSV tokenizer on a generated 100 MB table (mixed plain and quoted fields,
// some running over several lines, some UTF-8), beside a memchr pass over the same buffer as
// the physical limit. Each run checks the record and field counts against the generator's.
//
//   bench_csv [--csv_mb=N] [--csv_out=PATH] [benchmark flags]
// --csv_out writes the generated table to PATH first, so that other readers can be timed on
// exactly the same bytes (bench/csv_vs_python.sh does that with Python's csv module).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tables/CsvParser.h"
#include "tables/CsvStreamParser.h"

namespace {

struct GeneratedTable {
  std::string text;
  std::size_t records = 0;
  std::size_t fields = 0;
};

class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {  // splitmix64
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  unsigned below(unsigned n) { return unsigned(next() % n); }

 private:
  std::uint64_t s_;
};

void appendWord(std::string& out, Rng& rng) {
  const unsigned len = 3 + rng.below(9);
  for (unsigned i = 0; i < len; ++i) out.push_back(char('a' + rng.below(26)));
}

/// A table of about `bytes` bytes; the counts are those any CSV reader must find in it.
/// Quoted fields never follow white space, so Python's csv module reads the same fields.
GeneratedTable generate(std::size_t bytes) {
  static const char* const kUtf8Words[] = {"한글", "café", "Größe", "水泳", "naïve", "Ωmega", "💧drop"};
  Rng rng(20240607);
  GeneratedTable t;
  t.text.reserve(bytes + 256);
  while (t.text.size() < bytes) {
    const unsigned n = 6 + rng.below(7);
    for (unsigned f = 0; f < n; ++f) {
      if (f > 0) t.text.push_back(',');
      const unsigned kind = rng.below(100);
      if (kind < 33) {  // integer
        t.text += std::to_string(rng.below(1000000));
      } else if (kind < 48) {  // decimal
        t.text += std::to_string(rng.below(10000));
        t.text.push_back('.');
        t.text += std::to_string(rng.below(100));
      } else if (kind < 70) {  // plain text
        appendWord(t.text, rng);
        if (rng.below(3) == 0) {
          t.text.push_back(' ');
          appendWord(t.text, rng);
        }
      } else if (kind < 78) {  // UTF-8 text
        t.text += kUtf8Words[rng.below(7)];
      } else if (kind < 80) {  // empty
      } else if (kind < 84) {  // leading spaces, skipped by the tokenizer
        t.text += "  ";
        appendWord(t.text, rng);
      } else if (kind < 95) {  // quoted, with a delimiter inside
        t.text.push_back('"');
        appendWord(t.text, rng);
        t.text += ", ";
        appendWord(t.text, rng);
        t.text.push_back('"');
      } else if (kind < 98) {  // doubled qualifiers
        t.text += "\"say \"\"";
        appendWord(t.text, rng);
        t.text += "\"\" now\"";
      } else {  // several lines
        t.text.push_back('"');
        appendWord(t.text, rng);
        t.text += rng.below(2) ? "\n" : "\r\n";
        appendWord(t.text, rng);
        t.text.push_back('"');
      }
    }
    t.text += rng.below(10) == 0 ? "\r\n" : "\n";
    ++t.records;
    t.fields += n;
  }
  return t;
}

std::size_t gMegabytes = 100;

const GeneratedTable& table() {
  static const GeneratedTable t = generate(gMegabytes * 1000 * 1000);
  return t;
}

void BM_CsvParser(benchmark::State& state) {
  const GeneratedTable& t = table();
  std::size_t records = 0, fields = 0;
  for (auto _ : state) {
    state.PauseTiming();
    CsvParser parser(t.text);  // the copy of the content is not timed
    state.ResumeTiming();
    records = fields = 0;
    while (const std::vector<std::string>* r = parser.ParseLine()) {
      ++records;
      fields += r->size();
    }
    benchmark::DoNotOptimize(fields);
  }
  if (records != t.records || fields != t.fields) {
    state.SkipWithError(("wrong counts: " + std::to_string(records) + " records, " + std::to_string(fields) +
                         " fields; expected " + std::to_string(t.records) + " and " +
                         std::to_string(t.fields))
                            .c_str());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.text.size()));
  state.counters["records"] = double(records);
  state.counters["fields"] = double(fields);
}
BENCHMARK(BM_CsvParser)->Unit(benchmark::kMillisecond)->UseRealTime();

// The streaming tokenizer `pelmora csv` uses, fed in 64 KB chunks as the tool reads a file; the
// sink only counts, so this is the tokenizer's own cost.
void BM_CsvStreamParser(benchmark::State& state) {
  struct Counter final : Table::CsvStreamParser::Sink {
    std::size_t records = 0, fields = 0;
    void beginRecord(std::int64_t) override { ++records; }
    void fieldText(std::string_view piece) override { benchmark::DoNotOptimize(piece.data()); }
    void endField(std::string_view last) override {
      benchmark::DoNotOptimize(last.data());
      ++fields;
    }
    void endRecord() override {}
  };
  const GeneratedTable& t = table();
  Counter counter;
  for (auto _ : state) {
    counter = {};
    Table::CsvStreamParser parser(counter);
    constexpr std::size_t kChunk = 1 << 16;
    for (std::size_t at = 0; at < t.text.size(); at += kChunk)
      parser.consume(std::string_view(t.text).substr(at, kChunk));
    parser.consume({}, true);
  }
  if (counter.records != t.records || counter.fields != t.fields)
    state.SkipWithError(("wrong counts: " + std::to_string(counter.records) + " records, " +
                         std::to_string(counter.fields) + " fields")
                            .c_str());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.text.size()));
}
BENCHMARK(BM_CsvStreamParser)->Unit(benchmark::kMillisecond)->UseRealTime();

// The least any line splitter must do: find every LF.
void BM_MemchrPass(benchmark::State& state) {
  const GeneratedTable& t = table();
  std::size_t lines = 0;
  for (auto _ : state) {
    lines = 0;
    const char* p = t.text.data();
    const char* const end = p + t.text.size();
    while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
      ++lines;
      ++p;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.text.size()));
  state.counters["lines"] = double(lines);
}
BENCHMARK(BM_MemchrPass)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  std::string out;
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--csv_mb=")) {
      gMegabytes = std::strtoul(argv[i] + 9, nullptr, 10);
      if (gMegabytes == 0) {
        std::fprintf(stderr, "bench_csv: --csv_mb needs a positive number, got '%s'\n", argv[i] + 9);
        return 2;
      }
    } else if (a.starts_with("--csv_out=")) {
      out = std::string(a.substr(10));
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!out.empty()) {
    const GeneratedTable& t = table();
    std::ofstream file(out, std::ios::binary);
    file.write(t.text.data(), std::streamsize(t.text.size()));
    file.close();
    if (!file) {
      std::fprintf(stderr, "bench_csv: cannot write '%s'\n", out.c_str());
      return 1;
    }
    std::printf("csv_table bytes=%zu records=%zu fields=%zu\n", t.text.size(), t.records, t.fields);
    std::fflush(stdout);
  }
  int restCount = int(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
