// Throughput of the CSV readers on a generated 100 MB table (mixed plain and quoted fields,
// some running over several lines, some UTF-8), beside a memchr pass over the same buffer as
// the physical limit and the in-memory parser as it was before it shared CsvTokenizer. Each run
// checks the record and field counts against the generator's; every reader must also give the
// same field bytes (a checksum, compared once before the timing). The view parser's allocations
// over one whole pass are counted too ("csv_allocations"): it reuses its record and buffers.
//
// After the Google Benchmark runs, the readers are timed in interleaved rounds (one pass of
// each per round, so that a busy machine slows them alike) and the per-round ratios are printed
// as min / median / max, with `uptime`.
//
//   bench_csv [--csv_mb=N] [--csv_out=PATH] [--csv_rounds=N] [benchmark flags]
// --csv_out writes the generated table to PATH first, so that other readers can be timed on
// exactly the same bytes (bench/csv_vs_python.sh does that with Python's csv module).
// --csv_rounds=0 leaves out the interleaved rounds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "bench/csv_baseline.h"
#include "tables/CsvParser.h"
#include "tables/CsvStreamParser.h"
#include "tables/CsvViewParser.h"

using namespace pelmora;

// Every allocation of the program is counted, so that a reader's allocations per record show.
// A plain counter (the readers run on one thread): it adds nothing a timing could see.
namespace {
std::size_t gAllocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n == 0 ? 1 : n)) return p;
  throw std::bad_alloc();
}
// GCC takes the pairing of this new and free for a mismatch.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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
int gRounds = 7;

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

void BM_BaselineCsvParser(benchmark::State& state) {
  const GeneratedTable& t = table();
  std::size_t records = 0, fields = 0;
  for (auto _ : state) {
    state.PauseTiming();
    csv_baseline::BaselineCsvParser parser(t.text);
    state.ResumeTiming();
    records = fields = 0;
    while (const std::vector<std::string>* r = parser.ParseLine()) {
      ++records;
      fields += r->size();
    }
    benchmark::DoNotOptimize(fields);
  }
  if (records != t.records || fields != t.fields) state.SkipWithError("wrong counts");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.text.size()));
}
BENCHMARK(BM_BaselineCsvParser)->Unit(benchmark::kMillisecond)->UseRealTime();

// Records of views: no copies of the content, quoted fields decoded.
void BM_CsvViewParser(benchmark::State& state) {
  const GeneratedTable& t = table();
  std::size_t records = 0, fields = 0;
  for (auto _ : state) {
    Table::CsvViewParser parser(t.text);
    records = fields = 0;
    while (const std::vector<std::string_view>* r = parser.ParseLine()) {
      ++records;
      fields += r->size();
    }
    benchmark::DoNotOptimize(fields);
  }
  if (records != t.records || fields != t.fields) state.SkipWithError("wrong counts");
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(t.text.size()));
}
BENCHMARK(BM_CsvViewParser)->Unit(benchmark::kMillisecond)->UseRealTime();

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

// ---- Interleaved rounds ----

struct Tally {
  std::size_t records = 0, fields = 0;
  std::uint64_t sum = 0;  // of the field bytes, order-sensitive; only when checking
};

template <bool kCheck, class Field>
inline void tallyField(Tally& t, const Field& f) {
  ++t.fields;
  if constexpr (kCheck) {
    for (unsigned char c : f) t.sum = t.sum * 1099511628211ull + c;
    t.sum = t.sum * 31 + 0xFF;  // field end
  } else {
    benchmark::DoNotOptimize(f.data());
  }
}

template <bool kCheck>
Tally passBaseline(csv_baseline::BaselineCsvParser parser) {
  Tally t;
  while (const std::vector<std::string>* r = parser.ParseLine()) {
    ++t.records;
    for (const auto& f : *r) tallyField<kCheck>(t, f);
  }
  return t;
}

template <bool kCheck>
Tally passCsvParser(CsvParser parser) {
  Tally t;
  while (const std::vector<std::string>* r = parser.ParseLine()) {
    ++t.records;
    for (const auto& f : *r) tallyField<kCheck>(t, f);
  }
  return t;
}

template <bool kCheck>
Tally passViews(const std::string& text) {
  Table::CsvViewParser parser(text);
  Tally t;
  while (const std::vector<std::string_view>* r = parser.ParseLine()) {
    ++t.records;
    for (const auto& f : *r) tallyField<kCheck>(t, f);
  }
  return t;
}

template <bool kCheck>
Tally passStream(const std::string& text) {
  struct Counter final : Table::CsvStreamParser::Sink {
    Tally t;
    std::string field;
    void beginRecord(std::int64_t) override { ++t.records; }
    void fieldText(std::string_view piece) override {
      if constexpr (kCheck) field += piece;
      benchmark::DoNotOptimize(piece.data());
    }
    void endField(std::string_view last) override {
      if constexpr (kCheck) {
        field += last;
        tallyField<true>(t, field);
        field.clear();
      } else {
        tallyField<false>(t, last);
      }
    }
    void endRecord() override {}
  } counter;
  Table::CsvStreamParser parser(counter);
  constexpr std::size_t kChunk = 1 << 16;
  for (std::size_t at = 0; at < text.size(); at += kChunk)
    parser.consume(std::string_view(text).substr(at, kChunk));
  parser.consume({}, true);
  return counter.t;
}

Tally passMemchr(const std::string& text) {
  Tally t;
  const char* p = text.data();
  const char* const end = p + text.size();
  while ((p = static_cast<const char*>(std::memchr(p, '\n', std::size_t(end - p)))) != nullptr) {
    ++t.records;
    ++p;
  }
  benchmark::DoNotOptimize(t.records);
  return t;
}

struct Ratio {
  const char* what;
  double target;
  bool atLeast;  // the ratio must reach the target (else stay under it)
  std::vector<double> rounds;
};

int interleavedRounds(int rounds) {
  const GeneratedTable& table = ::table();
  const std::string& text = table.text;
  // Every reader must give the same field bytes.
  const Tally reference = passBaseline<true>(csv_baseline::BaselineCsvParser(text));
  const struct {
    const char* name;
    Tally got;
  } checks[] = {{"CsvParser", passCsvParser<true>(CsvParser(text))},
                {"CsvViewParser", passViews<true>(text)},
                {"CsvStreamParser", passStream<true>(text)}};
  std::printf("csv_checksum baseline records=%zu fields=%zu sum=%016llx\n", reference.records,
              reference.fields, static_cast<unsigned long long>(reference.sum));
  int failures = 0;
  for (const auto& c : checks) {
    const bool same =
        c.got.records == reference.records && c.got.fields == reference.fields && c.got.sum == reference.sum;
    std::printf("csv_checksum %s %s\n", c.name, same ? "same" : "DIFFERENT");
    failures += same ? 0 : 1;
  }
  if (reference.records != table.records || reference.fields != table.fields) ++failures;
  {
    // The view parser reuses its record and its buffers: a handful of allocations in all.
    const std::size_t before = gAllocations;
    const Tally t = passViews<false>(text);
    std::printf("csv_allocations CsvViewParser %zu for %zu records\n", gAllocations - before, t.records);
  }

  using Clock = std::chrono::steady_clock;
  const auto time = [](auto&& pass) {
    const auto start = Clock::now();
    const Tally t = pass();
    benchmark::DoNotOptimize(t.fields);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  Ratio ratios[] = {{"views vs baseline CsvParser (speed-up)", 2.0, true, {}},
                    {"views vs memchr pass (share of its speed)", 0.2, true, {}},
                    {"CsvParser vs baseline CsvParser (speed-up)", 1.0, true, {}},
                    {"CsvStreamParser time / CsvParser time", 1.1, false, {}}};
  for (int r = 0; r < rounds; ++r) {
    // The copies of the content the two parsers own are not timed.
    csv_baseline::BaselineCsvParser former(text);
    CsvParser parser(text);
    const double memchr = time([&] { return passMemchr(text); });
    const double baseline = time([&] { return passBaseline<false>(std::move(former)); });
    const double current = time([&] { return passCsvParser<false>(std::move(parser)); });
    const double stream = time([&] { return passStream<false>(text); });
    const double views = time([&] { return passViews<false>(text); });
    ratios[0].rounds.push_back(baseline / views);
    ratios[1].rounds.push_back(memchr / views);
    ratios[2].rounds.push_back(baseline / current);
    ratios[3].rounds.push_back(stream / current);
    std::printf(
        "csv_round %d: memchr %.1f ms, baseline %.1f ms, CsvParser %.1f ms, stream %.1f ms, views %.1f ms\n",
        r + 1, memchr * 1e3, baseline * 1e3, current * 1e3, stream * 1e3, views * 1e3);
  }
  if (FILE* up = popen("uptime", "r")) {
    char line[256];
    if (std::fgets(line, sizeof line, up)) std::printf("uptime:%s", line);
    pclose(up);
  }
  for (Ratio& q : ratios) {
    std::sort(q.rounds.begin(), q.rounds.end());
    const double median = q.rounds[q.rounds.size() / 2];
    const bool met = q.atLeast ? median >= q.target : median <= q.target;
    std::printf("csv_ratio %-45s min %.2f median %.2f max %.2f (target %s %.2f, median: %s)\n", q.what,
                q.rounds.front(), median, q.rounds.back(), q.atLeast ? ">=" : "<=", q.target,
                met ? "met" : "NOT MET");
  }
  return failures;
}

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
    } else if (a.starts_with("--csv_rounds=")) {
      gRounds = std::atoi(argv[i] + 13);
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
  if (gRounds > 0 && interleavedRounds(gRounds) != 0) {
    std::fprintf(stderr, "bench_csv: the readers disagree on the table\n");
    return 1;
  }
  return 0;
}
