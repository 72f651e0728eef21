// Levels generated and solved on several threads come back in level order, each with its own
// result, even when one level is far slower than the ones after it; each thread that generates
// makes its own generator.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/SolverPool.h"

using namespace pelmora;

namespace {

TEST(SolverPool, ASlowLevelKeepsItsResultWhileLaterLevelsFinish) {
  constexpr int kTotal = 60;
  for (int jobs : {1, 2, 4}) {
    SCOPED_TRACE(jobs);
    // Atomic because generators and solvers may run on several threads at once. The vectors below
    // are plain and filled only by the reporting callback, whose calls must therefore not overlap.
    std::atomic<int> generated{0}, reported{0}, widest{0}, generators{0};
    std::vector<int> order;
    std::vector<std::string> lines;
    app::solveInOrder(
        kTotal, jobs,
        [&]() -> app::GenerateLevel {
          ++generators;
          const std::thread::id mine = std::this_thread::get_id();
          // The thread id is captured by value because it is a local of the factory, which has
          // returned by the time the generator runs.
          return [&, mine](int seq) {
            EXPECT_EQ(std::this_thread::get_id(), mine) << "a generator is used on the thread that made it";
            // Levels started minus levels reported, counting this one: with 9 started and 4
            // reported, 5 are in flight.
            const int inFlight = ++generated - reported;
            // Raises the maximum without a lock. A failed exchange loads the current value into w:
            // with 5 in flight, if another thread has just stored 6, the loop ends and 6 stays.
            for (int w = widest; inFlight > w && !widest.compare_exchange_weak(w, inFlight);) {
            }
            app::StageModel stage;
            // The stage carries its number into the output line, so a stage solved under another
            // level's number would show.
            stage.level = seq;
            return stage;
          };
        },
        [&](int seq, const app::StageModel& stage, app::SolverScratch&) {
          // Long enough for every later level in flight to finish first.
          if (seq == 1) std::this_thread::sleep_for(std::chrono::milliseconds(300));
          app::LevelOutcome o;
          o.line = "level " + std::to_string(stage.level);
          o.peakStates = static_cast<std::size_t>(seq);
          return o;
        },
        [&](int seq, const app::LevelOutcome& o) {
          ++reported;
          order.push_back(seq);
          lines.push_back(o.line);
        });
    ASSERT_EQ(order.size(), std::size_t{kTotal});
    for (int i = 0; i < kTotal; ++i) {
      EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
      EXPECT_EQ(lines[static_cast<std::size_t>(i)], "level " + std::to_string(i));
    }
    // The pool may run ahead of the reports by four levels per job at most: 4 for one job, 16 for
    // four. Without a bound, the slow level would let finished results pile up.
    EXPECT_LE(widest, std::max(1, jobs * 4)) << "levels in flight";
    EXPECT_LE(generators, std::max(1, jobs));
  }
}

// Later levels may already be solved when level 5 throws, but none of them is reported: the caller
// sees 0 to 4, then the exception.
TEST(SolverPool, AFailingLevelIsRethrownAtItsTurn) {
  std::vector<int> reported;
  EXPECT_THROW(app::solveInOrder(
                   20, 3, [] { return app::GenerateLevel([](int) { return app::StageModel{}; }); },
                   [](int seq, const app::StageModel&, app::SolverScratch&) {
                     if (seq == 5) throw std::runtime_error("cannot solve");
                     return app::LevelOutcome{};
                   },
                   [&](int seq, const app::LevelOutcome&) { reported.push_back(seq); }),
               std::runtime_error);
  EXPECT_EQ(reported, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(SolverPool, AGeneratorThatCannotBeMadeFailsAtTheFirstLevel) {
  std::vector<int> reported;
  EXPECT_THROW(app::solveInOrder(
                   10, 2, []() -> app::GenerateLevel { throw std::runtime_error("no scene"); },
                   [](int, const app::StageModel&, app::SolverScratch&) { return app::LevelOutcome{}; },
                   [&](int seq, const app::LevelOutcome&) { reported.push_back(seq); }),
               std::runtime_error);
  // The factory threw, so no level had a stage and nothing may be reported.
  EXPECT_TRUE(reported.empty());
}

}  // namespace
