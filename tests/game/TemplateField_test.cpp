// Template-typed fields as scene files give them: {"asset": path} names a template whose root
// carries the field's component; anything else is a load error naming the field.
#include "game/TemplateField.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "engine/core/SceneFile.h"
#include "engine/core/World.h"
#include "game/GameManager.h"
#include "game/StagePieces.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

namespace {

// Wraps a fragment of GameManager fields in a one-object scene text, which the tests load into a
// World to check either the component pointers that result or the text of the load error. The
// fragment is spliced in right after the type member and its comma, so it must hold at least one
// complete JSON member. The fixture sets the asset root that the Prefabs paths are resolved
// against, and clears it again after each test.
std::string managerWith(const std::string& fields) {
  return R"({"objects": [{"name": "M", "components": [{"type": "GameManager", )" + fields + "}]}]}";
}

class TemplateFieldTest : public ::testing::Test {
 protected:
  // The world member is constructed before this runs, so the root has to be in place before the
  // first template load, not before the World exists.
  void SetUp() override {
    gametest::resetClassState();
    engine::Assets::setRoot(PELMORA_ASSET_ROOT);
  }
  void TearDown() override { engine::Assets::setRoot(""); }
  engine::World world;
};

TEST_F(TemplateFieldTest, FieldsHoldTheComponentOnEachNamedTemplatesRoot) {
  auto roots = engine::scenefile::readText(
      world, managerWith(R"("lanePrefab": {"asset": "Prefabs/Lane"}, "goalPrefab": null,
                     "trapPrefabs": [{"asset": "Prefabs/TrapMine"}, {"asset": "Prefabs/TrapPost"}])"),
      "Manager.json");
  ASSERT_EQ(roots.size(), 1u);
  const GameManager& m = *roots[0]->getComponent<GameManager>();
  ASSERT_TRUE(m.lanePrefab);
  // Compares addresses: the field must point into the very object the asset cache returns for that
  // path, not into a copy.
  EXPECT_EQ(&m.lanePrefab->sceneObject(), world.assets().loadTemplate("Prefabs/Lane"));
  EXPECT_FALSE(m.goalPrefab);
  ASSERT_EQ(m.trapPrefabs.size(), 2u);
  EXPECT_EQ(&m.trapPrefabs[1]->sceneObject(), world.assets().loadTemplate("Prefabs/TrapPost"));
  for (engine::SceneObject* r : roots) world.destroyImmediate(*r);
}

// In the last case the first list entry is good and the second is not, so the expected path ends
// in /1, the zero-based entry.
TEST_F(TemplateFieldTest, AValueThatNamesNoFittingTemplateIsALoadErrorNamingTheField) {
  const struct {
    const char* fields;
    const char* error;
  } cases[] = {
      {R"("lanePrefab": "Prefabs/Lane")",
       "/components/0/lanePrefab: expected null or {\"asset\": path} naming an object template"},
      {R"("cashPrefab": {"asset": "Prefabs/Lane"})",
       "/components/0/cashPrefab: template \"Prefabs/Lane\" carries no Cash"},
      {R"("trapPrefabs": {"asset": "Prefabs/TrapMine"})",
       "/components/0/trapPrefabs: expected a list of {\"asset\": path} values"},
      {R"("trapPrefabs": [{"asset": "Prefabs/TrapMine"}, {"asset": "Prefabs/Lane"}])",
       "/components/0/trapPrefabs/1: template \"Prefabs/Lane\" carries no Trap"},
  };
  for (const auto& c : cases) {
    try {
      (void)engine::scenefile::readText(world, managerWith(c.fields), "Manager.json");
      // Reached only when the bad value loads without an error.
      ADD_FAILURE() << c.fields << " read";
    } catch (const engine::AssetError& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
    }
  }
}

}  // namespace
