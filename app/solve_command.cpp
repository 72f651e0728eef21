// `pelmora solve --levels A-B`: for each level, searches every hold/release schedule on the real
// swimmer rules and the real generated stage, and says whether the level can be won.
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "app/Command.h"
#include "app/LevelLab.h"
#include "app/Options.h"
#include "app/Progress.h"

namespace app {

namespace {

constexpr int kMaxLevel = 1000000;

int solve(const LevelRange& range) {
  const bool quiet = verbosity() == Verbosity::Quiet;
  LevelLab lab;
  const SwimmerModel swimmer = lab.swimmer();
  ProgressBar bar(range.count(), "levels");
  bar.update(0);
  int unwinnable = 0;
  std::size_t widest = 0;
  const auto started = std::chrono::steady_clock::now();
  for (int level = range.first; level <= range.last; ++level) {
    StageModel stage = lab.generate(level);
    SolveResult r = solveStage(stage, swimmer);
    widest = std::max(widest, r.peakStates);
    if (r.winnable) {
      // Never trust the search alone: the schedule must win when replayed step by step.
      ReplayResult check = replaySchedule(stage, swimmer, r.schedule);
      if (check.outcome != ReplayResult::Outcome::Win) {
        r.winnable = false;
        r.blockingTrap = check.trap;
      }
    }
    bar.clear();
    if (r.winnable) {
      if (!quiet) {
        int holds = 0;
        for (std::size_t i = 0; i < r.schedule.size(); ++i)
          holds += r.schedule[i] && (i == 0 || !r.schedule[i - 1]);
        std::printf("level %d: winnable, goal after %d frames, %d holds, %d of %zu coins\n", level,
                    r.framesToGoal, holds, r.coins, stage.coins.size());
      }
    } else {
      ++unwinnable;
      if (r.blockingTrap >= 0 && r.blockingTrap < static_cast<int>(stage.traps.size())) {
        const StageTrap& t = stage.traps[static_cast<std::size_t>(r.blockingTrap)];
        std::printf(
            "level %d: NOT winnable: trap %d (template %d %s) at z %g, y %g stops every schedule; "
            "furthest z %g at frame %d\n",
            level, r.blockingTrap, t.templateIndex, t.templateName.c_str(), t.position.z, t.position.y,
            r.furthestZ, r.furthestFrame);
      } else {
        std::printf("level %d: NOT winnable: no goal contact within %d frames (furthest z %g)\n", level,
                    r.furthestFrame, r.furthestZ);
      }
    }
    std::fflush(stdout);
    bar.update(level - range.first + 1);
  }
  bar.clear();
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d of %d levels winnable (levels %d-%d, %.1f s, at most %zu swimmer states per frame)\n",
              range.count() - unwinnable, range.count(), range.first, range.last, seconds, widest);
  return unwinnable == 0 ? kExitOk : kExitNo;
}

Action defineSolve(CLI::App& cli) {
  cli.description(
      "Generates each level with the game's own stage generation and templates and searches every\n"
      "hold/release schedule of the swimmer, frame by frame at 60 frames per second, against the\n"
      "templates' real colliders. Prints one line per level (winnable, or the first trap that no\n"
      "schedule gets past), then a summary; on a terminal a progress bar runs on stderr. With -q\n"
      "only the levels that cannot be won and the summary are printed. Exit status 1 when any\n"
      "level cannot be won.");
  auto range = std::make_shared<LevelRange>(LevelRange{0, 99});
  addLevelsOption(cli, *range, kMaxLevel, "levels to check (default 0-99)");
  return [range] { return solve(*range); };
}

}  // namespace

PELMORA_COMMAND("solve", "check that levels can be won: search every hold/release schedule", defineSolve);

}  // namespace app
