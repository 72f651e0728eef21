// The stage pieces as scene files give them: a Tile without a size has 50, and the lane spans
// follow from it.
#include "game/StagePieces.h"

#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "game/StageReport.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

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

TEST(StagePieces, ShippedTemplatesOfferTheSwimmerTheRightVolumes) {
  gametest::resetClassState();
  engine::World world;
  auto colliders = [](engine::SceneObject& t) { return t.getComponentsInChildren<engine::Collider>(true); };
  // The lane has nothing to enter: any Tile contact would end the run as a win.
  engine::SceneObject& lane = *world.assets().loadTemplate("Prefabs/Lane");
  EXPECT_NE(lane.getComponent<Tile>(), nullptr);
  EXPECT_TRUE(colliders(lane).empty());
  // The goal's one trigger sits on its Tile's object.
  engine::SceneObject& goal = *world.assets().loadTemplate("Prefabs/Goal");
  ASSERT_EQ(colliders(goal).size(), 1u);
  EXPECT_EQ(&colliders(goal)[0]->sceneObject(), &goal);
  EXPECT_TRUE(colliders(goal)[0]->isTrigger());
  EXPECT_NE(goal.getComponent<Tile>(), nullptr);
  // Coins and traps: one trigger each, on the object that carries the layer.
  const std::pair<const char*, const char*> pieces[] = {{"Prefabs/Coin", "Cash"},
                                                        {"Prefabs/TrapMine", "Trap"},
                                                        {"Prefabs/TrapJelly", "Trap"},
                                                        {"Prefabs/TrapPost", "Trap"}};
  for (auto [path, layer] : pieces) {
    SCOPED_TRACE(path);
    engine::SceneObject& t = *world.assets().loadTemplate(path);
    ASSERT_EQ(colliders(t).size(), 1u);
    EXPECT_TRUE(colliders(t)[0]->isTrigger());
    EXPECT_EQ(colliders(t)[0]->sceneObject().layer(), engine::LayerMask::NameToLayer(layer));
  }
  engine::Assets::setRoot("");
}

}  // namespace
