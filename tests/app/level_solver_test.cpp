// The level solver on small hand-made stages: what it finds must replay exactly, and a wall it
// cannot pass is reported as the blocking trap.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/LevelSolver.h"
#include "engine/base/Errors.h"

using namespace pelmora;

namespace {

using app::ContactKind;
using app::StageCollider;
using app::StageModel;
using engine::BoxShape;
using engine::SphereShape;
using engine::Vector3;

StageModel stageWith(std::vector<StageCollider> traps, float goalZ = 60) {
  StageModel s;
  s.goalZ = goalZ + 25;
  s.goalSize = 50;
  for (std::size_t i = 0; i < traps.size(); ++i) {
    traps[i].kind = ContactKind::Trap;
    traps[i].index = static_cast<int>(i);
    s.traps.push_back({std::get<BoxShape>(traps[i].shape).center, 0, "Trap"});
    s.colliders.push_back(traps[i]);
  }
  s.colliders.push_back({ContactKind::Goal, BoxShape{{0, -2, goalZ + 25}, {3, 5, 25}, {}}, -1});
  return s;
}

app::SwimmerModel swimmer() {
  return app::translatedSwimmer(SwimmerMotion{}, {0, 3, 0}, {SphereShape{{0, 3, 0}, 0.3f}});
}

StageCollider box(Vector3 center, Vector3 half) {
  return {ContactKind::Trap, BoxShape{center, half, {}}, -1};
}

TEST(LevelSolver, OpenLaneIsWonWithoutHolding) {
  auto r = app::solveStage(stageWith({}), swimmer());
  ASSERT_TRUE(r.winnable);
  auto replay = app::replaySchedule(stageWith({}), swimmer(), r.schedule);
  EXPECT_EQ(replay.outcome, app::ReplayResult::Outcome::Win);
  EXPECT_EQ(replay.frames, r.framesToGoal);
}

TEST(LevelSolver, DivesUnderSurfaceTrapsAndRisesOverDeepOnes) {
  // A trap at the surface, then one at the deepest dive, close together.
  auto stage = stageWith({box({0, -0.1f, 30}, {1, 0.6f, 0.5f}), box({0, -2, 36}, {1, 0.6f, 0.5f})});
  auto r = app::solveStage(stage, swimmer());
  ASSERT_TRUE(r.winnable);
  auto replay = app::replaySchedule(stage, swimmer(), r.schedule);
  EXPECT_EQ(replay.outcome, app::ReplayResult::Outcome::Win);
  // Never holding runs into the first trap.
  auto lazy = app::replaySchedule(stage, swimmer(), {});
  EXPECT_EQ(lazy.outcome, app::ReplayResult::Outcome::Trap);
  EXPECT_EQ(lazy.trap, 0);
}

TEST(LevelSolver, ReportsTheWallItCannotPass) {
  // A free trap, then a wall from the surface to below the deepest dive.
  auto stage = stageWith({box({0, -5, 25}, {1, 0.5f, 0.5f}), box({0, -1, 40}, {1, 3, 0.5f})});
  auto r = app::solveStage(stage, swimmer());
  EXPECT_FALSE(r.winnable);
  EXPECT_EQ(r.blockingTrap, 1);
  EXPECT_NEAR(r.furthestZ, 40 - 0.5f - 0.3f, 0.2f);
}

TEST(LevelSolver, TrapOverTheGoalWhileSurfacingLoses) {
  // The goal contact stops the swimmer deep; a trap above it catches it on the way up.
  auto stage = stageWith({box({0, 0.2f, 59}, {1, 0.5f, 3}), box({0, -1.2f, 40}, {1, 0.5f, 0.5f})});
  auto r = app::solveStage(stage, swimmer());
  // Staying at the surface hits trap 0 and diving under it reaches the goal deep, so no schedule wins.
  EXPECT_FALSE(r.winnable);
  EXPECT_EQ(r.blockingTrap, 0);
}

void expectSameResult(const app::SolveResult& a, const app::SolveResult& b) {
  EXPECT_EQ(a.winnable, b.winnable);
  EXPECT_EQ(a.schedule, b.schedule);
  EXPECT_EQ(a.framesToGoal, b.framesToGoal);
  EXPECT_EQ(a.coins, b.coins);
  EXPECT_EQ(a.blockingTrap, b.blockingTrap);
  EXPECT_EQ(a.furthestFrame, b.furthestFrame);
  EXPECT_EQ(a.furthestZ, b.furthestZ);
  EXPECT_EQ(a.peakStates, b.peakStates);
}

TEST(LevelSolver, ScratchKeptAcrossStagesChangesNoResult) {
  // Stages of different length and width, won and lost, searched with one scratch in turn and
  // back again: nothing of an earlier search may leak into a later one.
  StageModel coins = stageWith({box({0, -0.1f, 30}, {1, 0.6f, 0.5f})});
  for (float z : {10.0f, 20.0f, 45.0f}) {
    coins.coins.push_back({0, -1.5f, z});
    coins.colliders.push_back(
        {ContactKind::Cash, SphereShape{{0, -1.5f, z}, 0.4f}, static_cast<int>(coins.coins.size()) - 1});
  }
  const StageModel stages[] = {
      stageWith({box({0, -0.1f, 30}, {1, 0.6f, 0.5f}), box({0, -2, 36}, {1, 0.6f, 0.5f})}, 90),
      stageWith({box({0, -5, 25}, {1, 0.5f, 0.5f}), box({0, -1, 40}, {1, 3, 0.5f})}),
      stageWith({}, 20),
      coins,
  };
  app::SolveOptions seek;
  seek.seekTrap = true;
  app::SolveOptions exact;
  exact.mergeHeights = 0;
  app::SolverScratch scratch;
  for (int round = 0; round < 2; ++round)
    for (const StageModel& stage : stages)
      for (const app::SolveOptions& o : {app::SolveOptions{}, seek, exact}) {
        SCOPED_TRACE(::testing::Message()
                     << "round " << round << ", stage of " << stage.colliders.size() << " colliders, seek "
                     << o.seekTrap << ", merge " << o.mergeHeights);
        expectSameResult(app::solveStage(stage, swimmer(), o, &scratch),
                         app::solveStage(stage, swimmer(), o));
        const auto fresh = app::solveStage(stage, swimmer(), o);
        const auto replayed = app::replaySchedule(stage, swimmer(), fresh.schedule, o, &scratch);
        const auto alone = app::replaySchedule(stage, swimmer(), fresh.schedule, o);
        EXPECT_EQ(replayed.outcome, alone.outcome);
        EXPECT_EQ(replayed.frames, alone.frames);
        EXPECT_EQ(replayed.trap, alone.trap);
        EXPECT_EQ(replayed.coins, alone.coins);
      }
}

}  // namespace

TEST(LevelSolver, MotionThatIsNotFiniteStopsAtTheStateCapWithAnError) {
  // An infinite forward speed makes every position NaN, and NaN states never merge: without the
  // cap the search doubles its states every frame until memory runs out.
  SwimmerMotion motion;
  motion.startMoveSpeed = std::numeric_limits<float>::infinity();
  auto model = app::translatedSwimmer(motion, {0, 3, 0}, {SphereShape{{0, 3, 0}, 0.3f}});
  app::SolveOptions options;
  options.maxStates = 10000;
  try {
    app::solveStage(stageWith({}), model, options);
    FAIL() << "no error";
  } catch (const engine::Error& e) {
    EXPECT_NE(std::string(e.what()).find("more than 10000 swimmer states"), std::string::npos) << e.what();
  }
}

TEST(LevelSolver, AGoalReachedExactlyAtTheFrameLimitIsWonAndReplaysSo) {
  const StageModel stage = stageWith({});
  const int frames = app::solveStage(stage, swimmer()).framesToGoal;
  ASSERT_GT(frames, 0);
  struct Case {
    int maxFrames;
    bool winnable;
    app::ReplayResult::Outcome replay;
  } cases[] = {
      {frames, true, app::ReplayResult::Outcome::Win},
      {frames - 1, false, app::ReplayResult::Outcome::Timeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxFrames);
    app::SolveOptions options;
    options.maxFrames = c.maxFrames;
    for (float merge : {1e-4f, 0.0f}) {
      options.mergeHeights = merge;
      const app::SolveResult r = app::solveStage(stage, swimmer(), options);
      EXPECT_EQ(r.winnable, c.winnable);
      EXPECT_EQ(app::replaySchedule(stage, swimmer(), r.schedule, options).outcome, c.replay);
    }
  }
}

TEST(LevelSolver, TheStateCapCountsEveryStateHeldNotOnlyTheNextFrames) {
  // Non-finite motion: no two states merge, so frame k holds 2^k of them. Six frames hold
  // 1 + 2 + ... + 128 = 255 states in all, the widest frame 128.
  SwimmerMotion motion;
  motion.startMoveSpeed = std::numeric_limits<float>::infinity();
  auto model = app::translatedSwimmer(motion, {0, 3, 0}, {SphereShape{{0, 3, 0}, 0.3f}});
  app::SolveOptions options;
  options.maxFrames = 6;
  options.maxStates = 255;
  EXPECT_FALSE(app::solveStage(stageWith({}), model, options).winnable);
  for (std::size_t cap : {std::size_t{254}, std::size_t{128}}) {
    options.maxStates = cap;
    EXPECT_THROW(app::solveStage(stageWith({}), model, options), engine::Error) << cap;
  }
}
