// Stage generation: the generator's exact sequence, the two worked levels object by object,
// the structure by level, repeatability, the error without trap templates, and the JSON form
// the stage command prints.
#include <gtest/gtest.h>

#include <charconv>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "foundation/SeededRandom.h"
#include "game/GameManager.h"
#include "game/StageReport.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

using engine::Vector3;

namespace {

struct Trap {
  float y, z;
  int templateIndex;
};

StageLayout generate(int level, std::optional<int> traps = 3) {
  StageOptions o;
  o.level = level;
  o.cashOffset = engine::Vector2(2, 1);
  o.trapTemplates = traps;
  o.segmentSize = 50;
  o.goalSize = 50;
  return generateStage(o);
}

void expectCoins(const StageLayout& s, std::size_t from, std::vector<float> ys, float z0) {
  ASSERT_GE(s.cash.size(), from + ys.size());
  for (std::size_t i = 0; i < ys.size(); ++i) {
    SCOPED_TRACE("coin " + std::to_string(from + i));
    const Vector3 c = s.cash[from + i];
    EXPECT_EQ(c.x, 0.0f);
    EXPECT_EQ(c.y, ys[i]);
    EXPECT_EQ(c.z, z0 + 2.0f * static_cast<float>(i));
  }
}

void expectTraps(const StageLayout& s, std::size_t from, std::vector<Trap> traps) {
  ASSERT_GE(s.traps.size(), from + traps.size());
  for (std::size_t i = 0; i < traps.size(); ++i) {
    SCOPED_TRACE("trap " + std::to_string(from + i));
    const auto& t = s.traps[from + i];
    EXPECT_EQ(t.position.x, 0.0f);
    EXPECT_EQ(t.position.y, traps[i].y);
    EXPECT_EQ(t.position.z, traps[i].z);
    if (traps[i].templateIndex >= 0) {
      EXPECT_EQ(t.templateIndex, traps[i].templateIndex);
    }
  }
}

class StageGeneration : public ::testing::Test {
 protected:
  void SetUp() override { gametest::resetClassState(); }
  void TearDown() override { engine::Assets::setRoot(""); }
};

TEST_F(StageGeneration, SeededRandomSequenceIsTheExactVariant) {
  SeededRandom zero(0);
  EXPECT_EQ(zero.InternalSample(), 1559595546);
  EXPECT_EQ(zero.InternalSample(), 1755192844);
  EXPECT_EQ(zero.InternalSample(), 1649316166);
  for (auto [seed, want] : {std::pair{0, std::vector<int>{72, 81, 76, 55, 20}},
                            std::pair{7, std::vector<int>{38, 87, 66, 5, 36}}}) {
    SeededRandom r(seed);
    std::vector<int> got;
    for (int i = 0; i < 5; ++i) got.push_back(r.Next(0, 100));
    EXPECT_EQ(got, want) << "seed " << seed;
  }
  // Degenerate ranges still draw, so a single trap template still advances the sequence.
  SeededRandom a(7), b(7);
  EXPECT_EQ(a.Next(3, 3), 3);
  EXPECT_EQ(a.Next(0, 1), 0);
  b.InternalSample();
  b.InternalSample();
  EXPECT_EQ(a.InternalSample(), b.InternalSample());
}

TEST_F(StageGeneration, LevelZeroWorkedExample) {
  const StageLayout s = generate(0);
  EXPECT_EQ(s.segments, (std::vector<float>{25, 75}));
  EXPECT_EQ(s.goal, 125.0f);
  ASSERT_EQ(s.traps.size(), 3u);
  expectTraps(s, 0, {{-5, 30, 1}, {-2.5f, 33, 2}, {-5, 37, 0}});
  ASSERT_EQ(s.cash.size(), 10u);
  expectCoins(s, 0, std::vector<float>(10, -5.0f), 48);
}

TEST_F(StageGeneration, LevelTwoWorkedExample) {
  const StageLayout s = generate(2);
  EXPECT_EQ(s.segments, (std::vector<float>{25, 75, 125}));
  EXPECT_EQ(s.goal, 175.0f);
  // 9 flat coins at -2.5 (a zig-zag was drawn, but with direction 0).
  ASSERT_EQ(s.cash.size(), 17u);
  expectCoins(s, 0, std::vector<float>(9, -2.5f), 30);
  // 5 traps, then a zig-zag run of 8 that turns at the floor of the band. Single precision:
  // the way back up gives -2.1f + 1 = -1.0999999f, not -1.1f.
  ASSERT_EQ(s.traps.size(), 9u);
  expectTraps(s, 0, {{-0.1f, 53, -1}, {-0.1f, 58, -1}, {-0.1f, 62, -1}, {-5, 67, -1}, {-0.1f, 72, -1}});
  expectCoins(s, 9, {-0.1f, -1.1f, -2.1f, -3.1f, -4.1f, -3.1f, -2.1f, -1.0999999f}, 85);
  EXPECT_NE(s.cash[16].y, -1.1f);
  expectTraps(s, 5, {{-5, 106, -1}, {-0.1f, 110, -1}, {-5, 113, -1}, {-0.1f, 117, -1}});
}

TEST_F(StageGeneration, StructureByLevel) {
  for (int level : {0, 1, 2, 3, 4, 5, 17, 250, 999}) {
    SCOPED_TRACE(level);
    const StageLayout s = generate(level);
    const std::size_t segments = level < 2 ? 2 : 3;
    ASSERT_EQ(s.segments.size(), segments);
    EXPECT_EQ(*s.goal, 50.0f * static_cast<float>(segments) + 25);
    const float limit = static_cast<float>(segments * 50 - 30);
    // Blocks start inside the zone; runs of coins have the level's lengths.
    std::vector<std::vector<Vector3>> runs;
    for (std::size_t i = 0; i < s.cash.size(); ++i) {
      if (i == 0 || s.cash[i].z != s.cash[i - 1].z + 2) runs.emplace_back();
      runs.back().push_back(s.cash[i]);
    }
    for (const auto& run : runs) {
      EXPECT_GE(run.front().z, 30.0f);
      EXPECT_LT(run.front().z, limit);
      const std::size_t lo = level < 4 ? 5 : 8, hi = level < 4 ? 13 : 17;
      EXPECT_GE(run.size(), lo);
      EXPECT_LE(run.size(), hi);
      for (const Vector3& c : run) {
        EXPECT_LE(c.y, 0.0f);
        EXPECT_GE(c.y, -5.0f);
      }
    }
    for (const auto& t : s.traps) {
      EXPECT_TRUE(t.position.y == -0.1f || t.position.y == -2.5f || t.position.y == -5.0f);
      EXPECT_GE(t.templateIndex, 0);
      EXPECT_LT(t.templateIndex, 3);
    }
  }
}

TEST_F(StageGeneration, SegmentSizesComeFromTheTemplatesAndTheZoneDoesNot) {
  StageOptions o;
  o.level = 0;
  o.segmentSize = 30;
  o.goalSize = 10;
  const StageLayout s = generateStage(o);
  EXPECT_EQ(s.segments, (std::vector<float>{15, 45}));
  EXPECT_EQ(s.goal, 65.0f);
  // The item zone still runs from 30 to 70, as with 50-unit segments.
  const StageLayout shipped = generate(0);
  EXPECT_EQ(s.cash, shipped.cash);
}

TEST_F(StageGeneration, OverridesThatOverflowTheCoordinatesAreRefused) {
  StageOptions o;
  o.level = 0;
  o.segmentSize = 3e38f;  // finite, but the second segment's z is not
  try {
    generateStage(o);
    ADD_FAILURE() << "a stage with infinite coordinates was accepted";
  } catch (const engine::OverflowError& e) {
    EXPECT_NE(std::string(e.what()).find("segment 1 lies at z = "), std::string::npos) << e.what();
  }
  o.segmentSize.reset();
  o.cashOffset = engine::Vector2(3e38f, 1);
  EXPECT_THROW(generateStage(o), engine::OverflowError);
}

TEST_F(StageGeneration, RegeneratingALevelGivesTheIdenticalStage) {
  for (int level : {0, 2, 7, 431}) {
    SCOPED_TRACE(level);
    EXPECT_EQ(generate(level), generate(level));
  }
}

TEST_F(StageGeneration, SingleTrapTemplateStillAdvancesTheSequence) {
  // The template draw happens with one template too, so coins after the traps stay put.
  const StageLayout one = generate(2, 1), three = generate(2, 3);
  EXPECT_EQ(one.cash, three.cash);
  ASSERT_EQ(one.traps.size(), three.traps.size());
  for (std::size_t i = 0; i < one.traps.size(); ++i) {
    EXPECT_EQ(one.traps[i].position, three.traps[i].position);
    EXPECT_EQ(one.traps[i].templateIndex, 0);
  }
}

TEST_F(StageGeneration, NoTrapTemplatesStopsAtTheFirstTrapKeepingWhatWasPlaced) {
  // Level 0 opens with a trap block: nothing but the lane is placed before the error.
  EXPECT_THROW(generate(0, 0), engine::ArgumentOutOfRangeError);

  engine::World world;
  engine::SceneObject& holder = world.createObject("Manager");
  holder.setActive(false);
  GameManager& gm = holder.addComponent<GameManager>();
  engine::SceneObject& lane = world.createTemplateObject("Lane");
  gm.lanePrefab = &lane.addComponent<Tile>();
  gm.goalPrefab = gm.lanePrefab;
  engine::SceneObject& coin = world.createTemplateObject("Coin");
  gm.cashPrefab = &coin.addComponent<Cash>();
  gm.cashOffset = {2, 1};
  gm.laneRoot = &world.createObject("LaneRoot");
  // Level 2 opens with coins: they stay when the first trap fails.
  EXPECT_THROW(gm.DoGenStage(2), engine::ArgumentOutOfRangeError);
  EXPECT_EQ(gm.laneRoot->transform().childCount(), 3 + 1 + 9);
}

TEST_F(StageGeneration, JsonFormReadsBackToTheSameFloats) {
  const StageLayout s = generate(2);
  const std::string text = toJson(s);
  EXPECT_EQ(
      text.rfind(
          R"({"level":2,"segments":[{"z":25},{"z":75},{"z":125}],"goal":{"z":175},"cash":[{"x":0,"y":-2.5,"z":30},)",
          0),
      0u);
  EXPECT_NE(text.find(R"({"x":0,"y":-1.0999999,"z":99}],"traps":[{"x":0,"y":-0.1,"z":53,"template":)"),
            std::string::npos);
  const auto j = nlohmann::json::parse(text);
  ASSERT_EQ(j["cash"].size(), s.cash.size());
  for (std::size_t i = 0; i < s.cash.size(); ++i) {
    // Read back as a float from the printed text, the value is the generated one.
    const std::string y = j["cash"][i]["y"].dump();
    float back = 0;
    std::from_chars(y.data(), y.data() + y.size(), back);
    EXPECT_EQ(back, s.cash[i].y) << y;
  }
  ASSERT_EQ(j["traps"].size(), s.traps.size());
  EXPECT_EQ(j["traps"][0]["template"], s.traps[0].templateIndex);
  EXPECT_EQ(floatJson(0.1f), "0.1");
  EXPECT_EQ(floatJson(1e30f), "1e+30");
  EXPECT_EQ(floatJson(std::numeric_limits<float>::infinity()), "null");
}

TEST_F(StageGeneration, ShippedSceneMatchesTheWorkedSettings) {
  // The game's own templates: three traps, 50-unit segments, coin offset (2, 1).
  StageOptions o;
  o.level = 0;
  EXPECT_EQ(generateStage(o), generate(0));
  o.level = 2;
  EXPECT_EQ(generateStage(o), generate(2));
  o.scene = "Scenes/Missing";
  EXPECT_THROW(generateStage(o), engine::AssetError);
}

}  // namespace
