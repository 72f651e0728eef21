// Draw rate of SeededRandom::Next(0, n) against std::mt19937 with std::uniform_int_distribution,
// measured in the same run; prints the ratio of the two rates for each n after the table.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/SeededRandom.h"

using namespace pelmora;

namespace {

void BM_SeededRandomNext(benchmark::State& state) {
  SeededRandom rnd(7);
  const auto n = static_cast<int32_t>(state.range(0));
  for (auto _ : state) benchmark::DoNotOptimize(rnd.Next(0, n));
  state.SetItemsProcessed(state.iterations());
}

void BM_Mt19937Uniform(benchmark::State& state) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int32_t> dist(0, static_cast<int32_t>(state.range(0)) - 1);
  for (auto _ : state) benchmark::DoNotOptimize(dist(gen));
  state.SetItemsProcessed(state.iterations());
}

// Ranges the game uses (2 to 7), a percent roll, and a wide one.
#define DRAW_RANGES Arg(2)->Arg(7)->Arg(100)->Arg(1 << 30)
BENCHMARK(BM_SeededRandomNext)->DRAW_RANGES;
BENCHMARK(BM_Mt19937Uniform)->DRAW_RANGES;

// Passes every run on to the console and remembers its draw rate per function and range.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  using ConsoleReporter::ConsoleReporter;
  std::map<std::string, std::map<long long, double>> rates;  // function -> n -> draws/s

  // With repetitions the median stands for the family; a single run stands for itself.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const auto& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
      if (seconds > 0) rates[run.run_name.function_name][std::stoll(run.run_name.args)] = 1 / seconds;
    }
    ConsoleReporter::ReportRuns(runs);
  }
};

}  // namespace

int main(int argc, char** argv) {
  bool tabular = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--benchmark_counters_tabular=true") == 0) tabular = true;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter(tabular ? benchmark::ConsoleReporter::OO_Tabular
                                 : benchmark::ConsoleReporter::OO_None);
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();

  const auto& ours = reporter.rates["BM_SeededRandomNext"];
  const auto& theirs = reporter.rates["BM_Mt19937Uniform"];
  std::printf("\nSeededRandom::Next(0, n) draws/s as a ratio to mt19937 + uniform_int_distribution:\n");
  for (const auto& [range, rate] : ours) {
    auto other = theirs.find(range);
    if (other == theirs.end() || other->second <= 0) continue;
    std::printf("  n = %-11lld %6.1f M/s vs %6.1f M/s  ratio %.2f\n", range, rate / 1e6, other->second / 1e6,
                rate / other->second);
  }
  return 0;
}
