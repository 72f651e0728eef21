// Peak memory of `pelmora csv` on files of commas: one record of N million empty fields (the
// worst case for a tool that holds records), and the same bytes as short lines. Each run is a
// child process of its own, so its peak resident size (a counter, with the bytes per field) is
// the tool's alone; a child that does nothing gives the baseline.
//
//   bench_csv_memory [--commas_mb=N] [benchmark flags]    (default 50)
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/Command.h"

using namespace pelmora;

namespace {

std::size_t gMegabytes = 50;

/// Writes `bytes` commas, an LF after every `lineLength` of them (0: one line), without holding
/// the file in memory; returns the number of fields a reader must find.
std::size_t writeCommas(const std::filesystem::path& file, std::size_t bytes, std::size_t lineLength) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  std::string block;
  if (lineLength == 0) {
    block.assign(1 << 20, ',');
  } else {
    while (block.size() < (1 << 20)) block += std::string(lineLength, ',') + "\n";
  }
  std::size_t written = 0;
  while (written < bytes) {
    const std::size_t n = std::min(block.size(), bytes - written);
    out.write(block.data(), static_cast<std::streamsize>(n));
    written += n;
  }
  if (!out) {
    std::fprintf(stderr, "bench_csv_memory: cannot write %s\n", file.c_str());
    std::exit(1);
  }
  // Every line of k commas holds k + 1 fields.
  if (lineLength == 0) return bytes + 1;
  const std::size_t line = lineLength + 1, lines = bytes / line, rest = bytes % line;
  return lines * (lineLength + 1) + (rest > 0 ? rest + 1 : 0);
}

/// Peak resident size in bytes of a child that runs `work`, and its exit status.
std::pair<long long, int> peakOfChild(const std::function<int()>& work) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) std::_Exit(work());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {static_cast<long long>(usage.ru_maxrss) * 1024, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

void BM_CsvCommandOnCommas(benchmark::State& state) {
  const std::size_t lineLength = static_cast<std::size_t>(state.range(0));
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("pelmora_bench_commas_" + std::to_string(getpid()) + ".csv");
  const std::size_t fields = writeCommas(file, gMegabytes * 1000 * 1000, lineLength);
  const long long baseline = peakOfChild([] { return 0; }).first;
  long long peak = 0;
  for (auto _ : state) {
    const auto [bytes, status] = peakOfChild([&] {
      if (std::freopen("/dev/null", "w", stdout) == nullptr) return 99;
      return app::runCommandLine({"csv", file.string()});
    });
    if (status != 0) state.SkipWithError(("pelmora csv ended with status " + std::to_string(status)).c_str());
    peak = bytes;
  }
  std::filesystem::remove(file);
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(gMegabytes * 1000 * 1000));
  state.counters["fields"] = double(fields);
  state.counters["peak_MB"] = double(peak) / 1e6;
  state.counters["baseline_MB"] = double(baseline) / 1e6;
  state.counters["bytes_per_field"] = double(peak - baseline) / double(fields);
}
// 0: one record of commas; 1000: lines of 1000 commas.
BENCHMARK(BM_CsvCommandOnCommas)
    ->Arg(0)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    const std::string_view a = argv[i];
    if (a.starts_with("--commas_mb=")) {
      gMegabytes = std::strtoul(argv[i] + 12, nullptr, 10);
      if (gMegabytes == 0) {
        std::fprintf(stderr, "bench_csv_memory: --commas_mb needs a positive number, got '%s'\n",
                     argv[i] + 12);
        return 2;
      }
    } else {
      rest.push_back(argv[i]);
    }
  }
  int restCount = int(rest.size());
  benchmark::Initialize(&restCount, rest.data());
  if (benchmark::ReportUnrecognizedArguments(restCount, rest.data())) return 2;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
