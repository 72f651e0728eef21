// `pelmora solve --levels A-B`: for each level, searches every hold/release schedule on the real
// swimmer rules and the real generated stage, and says whether the level can be won.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "app/Command.h"
#include "app/LevelLab.h"
#include "app/Options.h"

namespace app {

namespace {

constexpr int kMaxLevel = 1000000;

void help() {
  std::puts(
      "usage: pelmora solve [--levels A-B] [--quiet]\n"
      "\n"
      "Generates each level with the game's own DoGenStage and templates and searches every\n"
      "hold/release schedule of the swimmer, frame by frame at 60 frames per second, against the\n"
      "templates' real colliders. Prints one line per level (winnable, or the first trap that no\n"
      "schedule gets past), then a summary; a progress bar goes to stderr. Exit status 1 when any\n"
      "level cannot be won.\n"
      "\n"
      "  --levels A-B   levels to check, from 0 (default 0-99; a single level is \"A\")\n"
      "  --quiet        print only the levels that cannot be won, and the summary");
}

// One line that redraws itself on a terminal; on anything else, a line per tenth.
class ProgressBar {
 public:
  explicit ProgressBar(int total) : total_(total), tty_(::isatty(2) != 0) {}
  void update(int done) {
    const int percent = total_ > 0 ? done * 100 / total_ : 100;
    if (percent == last_ || (!tty_ && percent % 10 != 0 && done != total_)) return;
    last_ = percent;
    const int width = 30, filled = percent * width / 100;
    std::fprintf(stderr, "%s[%s%s] %3d%% %d/%d levels%s", tty_ ? "\r" : "", std::string(filled, '#').c_str(),
                 std::string(width - filled, '.').c_str(), percent, done, total_, tty_ ? "" : "\n");
    if (tty_ && done == total_) std::fputc('\n', stderr);
    std::fflush(stderr);
  }

 private:
  int total_;
  bool tty_;
  int last_ = -1;
};

int solve(const Args& args) {
  if (wantsHelp(args)) {
    help();
    return 0;
  }
  LevelRange range{0, 99};
  bool quiet = false;
  try {
    OptionReader in("solve", args);
    std::string o;
    while (in.next(o)) {
      if (o == "--levels")
        range = in.rangeValue(kMaxLevel);
      else if (o == "--quiet")
        quiet = true;
      else
        in.unknown();
    }
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }

  LevelLab lab;
  const SwimmerModel swimmer = lab.swimmer();
  ProgressBar bar(range.count());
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
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("%d of %d levels winnable (levels %d-%d, %.1f s, at most %zu swimmer states per frame)\n",
              range.count() - unwinnable, range.count(), range.first, range.last, seconds, widest);
  return unwinnable == 0 ? 0 : 1;
}

}  // namespace

PELMORA_COMMAND("solve", "check that levels can be won: search every hold/release schedule", solve);

}  // namespace app
