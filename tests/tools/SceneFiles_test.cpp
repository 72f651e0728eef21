// The development components read from scene and template files under their field names,
// references and template assets included.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/platform/AssetFiles.h"
#include "tools/CamTest.h"
#include "tools/Launcher.h"
#include "tools/Projectile.h"
#include "tools/TutorialCombineAll.h"
#include "tools/WowCamera.h"
#include "tools/setAnimationInCharacterSystem.h"

using namespace pelmora;

namespace {

using namespace engine;

// The names and numbers expected here are those stored in the DevTools scene, so the two must
// change together. References are compared by address with what the loaded world finds, which
// shows that they point at its own objects and not at copies.
TEST(ToolsSceneFiles, EveryFieldIsReadUnderItsName) {
  ScopedAssetRoot root{PELMORA_TEST_DATA};
  World world;
  world.loadScene("Scenes/DevTools");

  auto& combine = *world.find("Combiner")->getComponent<TutorialCombineAll>();
  // A wrong count ends the test here, because the next line indexes the first element.
  ASSERT_EQ(combine.treesArray.size(), 1u);
  EXPECT_EQ(combine.treesArray[0].get(), world.find("Oak"));
  EXPECT_EQ(combine.combinedObj.get(), world.find("Grove"));

  SceneObject& rig = *world.find("Rig");
  auto& cam = *rig.getComponent<CamTest>();
  EXPECT_EQ(cam.IsoCamera.get(), world.find("Iso")->getComponent<Camera>());
  EXPECT_EQ(cam.cameraVelocity, 3);
  EXPECT_FLOAT_EQ(cam.cameraZoomStep, 4);

  auto& orbit = *rig.getComponent<WowCamera>();
  EXPECT_EQ(orbit.target.get(), &world.find("Oak")->transform());
  const float floats[] = {orbit.targetHeight,  orbit.distance,    orbit.offsetFromWall,
                          orbit.maxDistance,   orbit.minDistance, orbit.speedDistance,
                          orbit.xSpeed,        orbit.ySpeed,      orbit.rotationDampening,
                          orbit.zoomDampening, orbit.yDeg};
  // Paired by position with the array above: entry 2 is offsetFromWall at 0.2 and entry 10 is yDeg
  // at 25. A new field needs the same place in both, and a failure prints that index.
  const float expected[] = {1, 6, 0.2f, 30, 1, 2, 100, 150, 4, 6, 25};
  for (std::size_t i = 0; i < std::size(floats); ++i) EXPECT_FLOAT_EQ(floats[i], expected[i]) << i;
  EXPECT_EQ(orbit.yMinLimit, -10);
  EXPECT_EQ(orbit.yMaxLimit, 60);
  EXPECT_EQ(orbit.zoomRate, 20);
  EXPECT_FLOAT_EQ(orbit.getDesiredDistance(), 6);  // enabling took up the loaded distance

  auto& launcher = *world.find("Launcher")->getComponent<Launcher>();
  EXPECT_FLOAT_EQ(launcher.time, 2);
  EXPECT_FLOAT_EQ(launcher.Speed, 7);
  // The field refers to the template's Rigidbody and the template object is reached through it, so
  // an empty reference must stop the test before the next line follows it.
  ASSERT_TRUE(launcher.prefab);
  SceneObject& rocket = launcher.prefab->sceneObject();
  EXPECT_EQ(rocket.name(), "Rocket");
  auto& projectile = *rocket.getComponent<Projectile>();
  EXPECT_FLOAT_EQ(projectile.destroy, 0.75f);
  ASSERT_TRUE(projectile.Explosion);
  EXPECT_EQ(projectile.Explosion->name(), "Boom");

  SceneObject& hero = *world.find("Hero");
  auto& steps = *hero.getComponent<setAnimationInCharacterSystem>();
  EXPECT_EQ(steps.animationNameList, (std::vector<std::string>{"idle", "run"}));
  EXPECT_EQ(steps.mainAnimator.get(), hero.getComponent<Animator>());
  EXPECT_EQ(steps.currentAnimationIndex, 1);
}

// The launcher's prefab is a Rigidbody reference, which a template without that component cannot
// fill. Loading must throw, and the message has to name both the scene file and the template so
// that the faulty data can be found.
TEST(ToolsSceneFiles, ALauncherTemplateWithoutABodyIsALoadError) {
  ScopedAssetRoot root{PELMORA_TEST_DATA};
  World world;
  try {
    world.loadScene("Scenes/BadLauncher");
    FAIL() << "loaded";
  } catch (const AssetError& e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("Scenes/BadLauncher.json"));
    EXPECT_THAT(e.what(),
                ::testing::HasSubstr("template \"Prefabs/Boom\" has no Rigidbody on its root object"));
  }
}

}  // namespace
