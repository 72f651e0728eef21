// The real game scene played by the autoplay bot: cost of one frame of game logic without
// drawing (the bot's input, physics contacts, swimmer, UI, animation, coroutines), of a drawn
// frame at 540 x 960 on the software rasterizer (Mesa llvmpipe, headless), and the time from
// start to the first drawn frame. Peak memory (max RSS) and heap allocations per frame are
// reported with each.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <new>

#include "app/Autoplay.h"
#include "app/GameProbe.h"
#include "app/Host.h"
#include "engine/platform/Application.h"
#include "tests/support/CountingAllocator.h"

using namespace pelmora;

namespace {

double peakMegabytes() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// Progress goes to a scratch folder, never the user's.
const engine::ScopedDataRoot& scratchData() {
  static engine::ScopedDataRoot root(std::filesystem::temp_directory_path() / "pelmora-bench-data");
  return root;
}

void play(benchmark::State& state, bool render) {
  scratchData();
  app::HostOptions o;
  o.headless = true;
  o.render = render;
  o.fixedDt = 1.0 / 60;
  app::Host host(o);
  app::loadGameScene(host.world());
  app::BotOptions bo;
  bo.panelDelayFrames = 2;
  app::AutoplayBot bot(bo);
  host.setInputSource(&bot);
  for (int i = 0; i < 5; ++i) host.frame(render);  // start-up and the first plan
  const std::clock_t cpu0 = std::clock();
  const long long allocs0 = gAllocations.load();
  for (auto _ : state) {
    host.frame(render);
    if (!bot.problem().empty()) {
      state.SkipWithError(bot.problem().c_str());
      break;
    }
  }
  const double cpuPerFrame = static_cast<double>(std::clock() - cpu0) / CLOCKS_PER_SEC /
                             static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  // The goal for logic: under 1% of a 60 Hz frame (167 us), in CPU time.
  // (Drawn frames spread over the rasterizer's threads, so their CPU time says little.)
  if (!render) state.counters["cpu_share_of_60Hz_%"] = cpuPerFrame * 60.0 * 100.0;
  state.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - allocs0) /
      static_cast<double>(std::max<benchmark::IterationCount>(state.iterations(), 1));
  state.counters["levels"] = static_cast<double>(bot.reports().size());
  state.counters["peak_MB"] = peakMegabytes();
}

// Game logic of a played frame: levels are won one after another (generation, the run, the
// result panels) while the benchmark runs, so the mean covers every part of a level.
void BM_GameLogicFrame(benchmark::State& state) { play(state, false); }
BENCHMARK(BM_GameLogicFrame)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

// The same frames drawn: 3D lane, swimmer, water and UI at 540 x 960.
void BM_RenderedGameFrame(benchmark::State& state) { play(state, true); }
BENCHMARK(BM_RenderedGameFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// A new window and GL context, the scene loaded and its first frame drawn and finished.
void BM_StartToFirstFrame(benchmark::State& state) {
  scratchData();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    app::HostOptions o;
    o.headless = true;
    o.fixedDt = 1.0 / 60;
    app::Host host(o);
    app::loadGameScene(host.world());
    host.frame(true);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["peak_MB"] = peakMegabytes();
}
BENCHMARK(BM_StartToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
