// `pelmora solve --levels A-B`: for each level, searches every hold/release schedule on the real
// swimmer rules and the real generated stage, and says whether the level can be won.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/Command.h"
#include "app/LevelLab.h"
#include "app/Options.h"
#include "app/Progress.h"
#include "app/SolverPool.h"

namespace pelmora {

namespace app {

namespace {

constexpr int kMaxLevel = 1000000;
constexpr int kMaxJobs = 1024;

std::string format(const char* pattern, auto... args) {
  const int n = std::snprintf(nullptr, 0, pattern, args...);
  std::string out(static_cast<std::size_t>(n), '\0');
  std::snprintf(out.data(), out.size() + 1, pattern, args...);
  return out;
}

// Solves one generated level. Touches nothing but its arguments, so levels can be solved on
// several threads at once (each with its own scratch).
LevelOutcome solveLevel(int level, const StageModel& stage, const SwimmerModel& swimmer, bool quiet,
                        SolverScratch& scratch) {
  SolveResult r = solveStage(stage, swimmer, {}, &scratch);
  if (r.winnable) {
    // Never trust the search alone: the schedule must win when replayed step by step.
    ReplayResult check = replaySchedule(stage, swimmer, r.schedule, {}, &scratch);
    if (check.outcome != ReplayResult::Outcome::Win) {
      r.winnable = false;
      r.blockingTrap = check.trap;
    }
  }
  LevelOutcome out;
  out.winnable = r.winnable;
  out.peakStates = r.peakStates;
  if (r.winnable) {
    if (!quiet) {
      int holds = 0;
      for (std::size_t i = 0; i < r.schedule.size(); ++i)
        holds += r.schedule[i] && (i == 0 || !r.schedule[i - 1]);
      out.line = format("level %d: winnable, goal after %d frames, %d holds, %d of %zu coins\n", level,
                        r.framesToGoal, holds, r.coins, stage.coins.size());
    }
  } else if (r.blockingTrap >= 0 && r.blockingTrap < static_cast<int>(stage.traps.size())) {
    const StageTrap& t = stage.traps[static_cast<std::size_t>(r.blockingTrap)];
    out.line = format(
        "level %d: NOT winnable: trap %d (template %d %s) at z %g, y %g stops every schedule; "
        "furthest z %g at frame %d\n",
        level, r.blockingTrap, t.templateIndex, t.templateName.c_str(), static_cast<double>(t.position.z),
        static_cast<double>(t.position.y), static_cast<double>(r.furthestZ), r.furthestFrame);
  } else {
    out.line = format("level %d: NOT winnable: no goal contact within %d frames (furthest z %g)\n", level,
                      r.furthestFrame, static_cast<double>(r.furthestZ));
  }
  return out;
}

int solve(const LevelRange& range, int jobs) {
  const bool quiet = verbosity() == Verbosity::Quiet;
  LevelLab lab;
  // Holds its shapes by value: the workers never reach into the engine's swimmer.
  const SwimmerModel swimmer = lab.detachedSwimmer();
  ProgressBar bar(range.count(), "levels");
  bar.update(0);
  int unwinnable = 0;
  std::size_t widest = 0;
  const auto started = std::chrono::steady_clock::now();
  auto report = [&](int seq, const LevelOutcome& o) {
    widest = std::max(widest, o.peakStates);
    if (!o.winnable) ++unwinnable;
    bar.clear();
    if (!o.line.empty()) std::fputs(o.line.c_str(), stdout);
    std::fflush(stdout);
    bar.update(seq + 1);
  };
  const int total = range.count();
  jobs = std::min(jobs, total);  // no idle workers for short ranges
  solveInOrder(
      total, jobs,
      [&]() -> GenerateLevel {
        // Each generating thread runs its own world of the game scene.
        auto own = std::make_shared<LevelLab>();
        return [own, first = range.first](int seq) { return own->generate(first + seq); };
      },
      [&](int seq, const StageModel& stage, SolverScratch& scratch) {
        return solveLevel(range.first + seq, stage, swimmer, quiet, scratch);
      },
      report);
  bar.clear();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d of %d levels winnable (levels %d-%d, %.1f s, at most %zu swimmer states per frame)\n",
              total - unwinnable, total, range.first, range.last, seconds, widest);
  return unwinnable == 0 ? kExitOk : kExitNo;
}

int defaultJobs() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores == 0 ? 1 : static_cast<int>(std::min<unsigned>(cores, kMaxJobs));
}

Action defineSolve(CLI::App& cli) {
  cli.description(
      "Generates each level with the game's own stage generation and templates and searches every\n"
      "hold/release schedule of the swimmer, frame by frame at 60 frames per second, against the\n"
      "templates' real colliders. Prints one line per level (winnable, or the first trap that no\n"
      "schedule gets past), then a summary; on a terminal a progress bar runs on stderr. Levels are\n"
      "solved on every core (-j to choose) and printed in level order. With -q only the levels\n"
      "that cannot be won and the summary are printed. Exit status 1 when any level cannot be won.");
  auto range = std::make_shared<LevelRange>(LevelRange{0, 99});
  addLevelsOption(cli, *range, kMaxLevel, "levels to check (default 0-99)");
  auto jobs = std::make_shared<int>(defaultJobs());
  addIntOption(cli, "-j,--jobs", *jobs, 1, kMaxJobs,
               "solve N levels at once (default: one per core, here " + std::to_string(*jobs) +
                   "); 1 solves on this thread alone");
  return [range, jobs] { return solve(*range, *jobs); };
}

}  // namespace

PELMORA_COMMAND("solve", "check that levels can be won: search every hold/release schedule", defineSolve);

}  // namespace app

}  // namespace pelmora
