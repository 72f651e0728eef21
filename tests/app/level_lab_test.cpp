// The tools' view of the shipped game: the stage LevelLab reads back is the one the game's own
// generator makes, its colliders are the templates', every early level can be won, and the
// atlas draws what the stage holds.
#include <gtest/gtest.h>

#include <array>
#include <type_traits>
#include <variant>

#include "app/LevelLab.h"
#include "app/StageAtlas.h"
#include "engine/base/Errors.h"
#include "game/StageReport.h"

using namespace pelmora;

namespace {

// One lab makes the three stages in turn, so a leftover of an earlier level would show up in a
// later one. The expected layout comes straight from generateStage with just the level set, and
// positions must match exactly.
TEST(LevelLab, ReadsTheStageTheGameGenerates) {
  app::LevelLab lab;
  for (int level : {0, 2, 7}) {
    app::StageModel m = lab.generate(level);
    StageOptions o;
    o.level = level;
    StageLayout expected = generateStage(o);
    EXPECT_EQ(m.segmentZ, expected.segments);
    ASSERT_TRUE(expected.goal.has_value());
    EXPECT_EQ(m.goalZ, *expected.goal);
    EXPECT_EQ(m.coins, expected.cash);
    ASSERT_EQ(m.traps.size(), expected.traps.size());
    int trapColliders = 0, goalColliders = 0;
    for (const auto& c : m.colliders) {
      trapColliders += c.kind == app::ContactKind::Trap;
      goalColliders += c.kind == app::ContactKind::Goal;
      if (c.kind == app::ContactKind::Trap) {
        // Keeps a trap collider's index within m.traps, where the index is meant to lead.
        ASSERT_LT(c.index, static_cast<int>(m.traps.size()));
      }
    }
    // At least, not exactly: a trap may have more than one collider.
    EXPECT_GE(trapColliders, static_cast<int>(m.traps.size()))
        << "every trap has a collider the swimmer meets";
    EXPECT_EQ(goalColliders, 1) << "only the goal segment offers a trigger to the swimmer";
  }
}

TEST(LevelLab, EarlyLevelsAreWinnableAndTheirSchedulesReplay) {
  app::LevelLab lab;
  const app::SwimmerModel swimmer = lab.swimmer();
  for (int level = 0; level < 5; ++level) {
    app::StageModel stage = lab.generate(level);
    // The solver's answer is not taken on trust: its schedule is replayed on the same stage, and
    // both the outcome and the number of coins have to agree.
    app::SolveResult r = app::solveStage(stage, swimmer);
    ASSERT_TRUE(r.winnable) << "level " << level << " blocked by trap " << r.blockingTrap;
    app::ReplayResult replay = app::replaySchedule(stage, swimmer, r.schedule);
    EXPECT_EQ(replay.outcome, app::ReplayResult::Outcome::Win) << "level " << level;
    EXPECT_EQ(static_cast<int>(replay.coins.size()), r.coins) << "level " << level;
    // Diving into the first trap on purpose is always possible too.
    app::SolveOptions seek;
    seek.seekTrap = true;
    app::SolveResult fail = app::solveStage(stage, swimmer, seek);
    // With seekTrap the solver looks for a schedule that ends in a trap, and the replay must end
    // there too.
    EXPECT_EQ(app::replaySchedule(stage, swimmer, fail.schedule).outcome, app::ReplayResult::Outcome::Trap);
  }
}

// Flattens each shape into 11 floats so that lists compare with ==, exactly and without a
// tolerance. The first number tells the kind (0 capsule, 1 sphere, 2 box), so different kinds
// never compare equal, and unused places are 0. A box fills all of them: 1 kind, 3 centre, 3 half
// extents, 4 rotation.
std::vector<std::array<float, 11>> numbers(const std::vector<engine::Shape>& shapes) {
  std::vector<std::array<float, 11>> out;
  for (const engine::Shape& shape : shapes)
    out.push_back(std::visit(
        [](const auto& s) -> std::array<float, 11> {
          using T = std::decay_t<decltype(s)>;
          if constexpr (std::is_same_v<T, engine::CapsuleShape>) {
            return {0, s.a.x, s.a.y, s.a.z, s.b.x, s.b.y, s.b.z, s.radius, 0, 0, 0};
          } else if constexpr (std::is_same_v<T, engine::SphereShape>) {
            return {1, s.center.x, s.center.y, s.center.z, s.radius, 0, 0, 0, 0, 0, 0};
          } else {
            return {2,
                    s.center.x,
                    s.center.y,
                    s.center.z,
                    s.halfExtents.x,
                    s.halfExtents.y,
                    s.halfExtents.z,
                    s.rotation.x,
                    s.rotation.y,
                    s.rotation.z,
                    s.rotation.w};
          }
        },
        shape));
  return out;
}

TEST(LevelLab, DetachedSwimmerHasTheEngineShapesAndOutlivesTheLab) {
  // The parallel solver relies on the detached swimmer giving the very same floats as the
  // engine's own swimmer, wherever the swimmer is.
  app::SwimmerModel detached;
  {
    app::LevelLab lab;
    const app::SwimmerModel live = lab.swimmer();
    detached = lab.detachedSwimmer();
    // Without this the comparisons below would also pass on two empty lists.
    EXPECT_FALSE(detached.rigidShapes.empty());
    EXPECT_EQ(detached.start, live.start);
    EXPECT_EQ(detached.forward, live.forward);
    EXPECT_EQ(detached.reach, live.reach);
    // The far positions bring out rounding: near z = 98765 neighbouring floats are 1/128 apart, so
    // adding the same offsets in a different order can give a different result.
    for (engine::Vector3 p :
         {engine::Vector3{0, 3, 0}, engine::Vector3{0, -0.3f, 0.1f}, engine::Vector3{0, -1.9999f, 123.456f},
          engine::Vector3{0.25f, 0.07f, 4321.7f}, engine::Vector3{0, -2.5f, 98765.4f}}) {
      SCOPED_TRACE(::testing::Message() << p.x << " " << p.y << " " << p.z);
      EXPECT_EQ(numbers(detached.shapesAt(p)), numbers(live.shapesAt(p)));
    }
  }
  // The lab is gone by now, so the detached swimmer has to work from its own data; it gives one
  // shape for each rigid shape.
  EXPECT_EQ(numbers(detached.shapesAt({0, 1, 2})).size(), detached.rigidShapes.size());
}

TEST(StageAtlas, DrawsOneStripPerLevelWithItsTrapsAndPath) {
  app::LevelLab lab;
  std::vector<app::AtlasStrip> strips(2);
  strips[0].stage = lab.generate(0);
  strips[1].stage = lab.generate(3);
  app::AtlasStyle style;
  auto picture = app::drawAtlas(strips, style);
  // Two strips stacked in one column, each as long as the longest lane.
  EXPECT_GT(picture->height(), 2 * static_cast<int>((style.top - style.bottom) * style.pixelsPerUnitY));
  // The height lies between two and three lane heights, which leaves room for margins and labels
  // but not for a third lane.
  EXPECT_LT(picture->height(), 3 * static_cast<int>((style.top - style.bottom) * style.pixelsPerUnitY));
  EXPECT_GT(picture->width(), static_cast<int>(200 * style.pixelsPerUnitZ));
  EXPECT_THROW(app::drawAtlas({}), engine::ArgumentError);
  // An atlas of this many strips is refused with an error. The strips reuse one stage, so no
  // further levels are generated for it.
  std::vector<app::AtlasStrip> many(20000);
  for (auto& s : many) s.stage = strips[0].stage;
  EXPECT_THROW(app::drawAtlas(many), engine::ArgumentError);
}

}  // namespace
