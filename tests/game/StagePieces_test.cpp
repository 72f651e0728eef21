// The stage pieces as scene files give them: a Tile without a size has 50, and the lane spans
// follow from it.
#include "game/StagePieces.h"

#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "game/StageReport.h"
#include "tests/game/GameTestSupport.h"

namespace {

TEST(StagePieces, TileSizeDefaultsToFiftyAndLevelsSpanOneHundredFiftyOrTwoHundred) {
  gametest::resetClassState();
  engine::Assets::setRoot(PELMORA_TEST_DATA);
  {
    engine::World world;
    engine::SceneObject* t = world.assets().loadTemplate("Prefabs/Pieces");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getComponent<Tile>()->size, 50.0f);
    EXPECT_EQ(t->getComponent<FloorRotator>()->rot, engine::Vector3(0, 90, 0));
    EXPECT_EQ(t->transform().getChild(0).sceneObject().getComponent<Tile>()->size, 80.0f);
  }
  engine::Assets::setRoot(PELMORA_ASSET_ROOT);
  for (auto [level, end] :
       {std::pair{0, 150.0f}, std::pair{1, 150.0f}, std::pair{2, 200.0f}, std::pair{9, 200.0f}}) {
    StageOptions o;
    o.level = level;
    const StageLayout s = generateStage(o);
    EXPECT_EQ(s.segments.front() - 25, 0.0f);
    EXPECT_EQ(*s.goal + 25, end) << "level " << level;
  }
  engine::Assets::setRoot("");
}

}  // namespace
