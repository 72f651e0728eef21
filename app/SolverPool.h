// Levels generated and solved on worker threads and reported in level order: each worker runs
// its own world (its own stage generator) and the calling thread reports results as they come
// due, while at most a window of levels is in flight, one result slot each.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "app/LevelSolver.h"

namespace pelmora {

namespace app {

/// What one level's search found, ready to print.
struct LevelOutcome {
  bool winnable = false;
  std::size_t peakStates = 0;
  std::string line;  // empty when there is nothing to print
};

/// The stage of level number `seq` (0 on).
using GenerateLevel = std::function<StageModel(int seq)>;
/// Makes one thread's generator; called once on every thread that generates, on that thread, so
/// what it makes (a world with the game scene) belongs to that thread alone.
using MakeGenerator = std::function<GenerateLevel()>;
/// Solves one stage; runs on a worker (or the calling thread), with that thread's own scratch.
using SolveLevel = std::function<LevelOutcome(int seq, const StageModel& stage, SolverScratch& scratch)>;
/// Gets each outcome on the calling thread, in the order 0, 1, ..., total - 1.
using ReportLevel = std::function<void(int seq, const LevelOutcome& outcome)>;

/// Levels 0 to total - 1: on this thread alone for jobs <= 1, else on `jobs` workers with
/// jobs * 4 levels in flight at most. An error of a generator or a solver is rethrown here, at
/// its level's turn.
void solveInOrder(int total, int jobs, const MakeGenerator& makeGenerator, const SolveLevel& solve,
                  const ReportLevel& report);

}  // namespace app

}  // namespace pelmora
