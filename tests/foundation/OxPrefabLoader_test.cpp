// OxPrefabLoader: placement and naming of copies for each overload, and what a missing asset
// does (the path overload for scene objects is the only one that logs).
#include "foundation/OxPrefabLoader.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "foundation/LifetimeComponents.h"

using namespace pelmora;

using engine::LogCapture;
using engine::LogLevel;
using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

/// Destroys its own object at once while it is being created, as a component may in play.
class SelfDestructing : public engine::Component {
 public:
  // The object is gone before the call that is making the copy can return, so that call must not
  // touch the copy afterwards.
  void onCreate() override { world().destroyImmediate(sceneObject()); }
};
PELMORA_COMPONENT(SelfDestructing, "SelfDestructing") {}

namespace {

// Compares axis by axis, so equal rotations written differently, such as 0 and 360 degrees, count
// as different.
void expectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

class PrefabLoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The root has to be set before the template is loaded by its path relative to it.
    engine::Assets::setRoot(PELMORA_TEST_DATA);
    coin = world.assets().loadTemplate("Prefabs/Coin");
    ASSERT_NE(coin, nullptr);
    parent = &world.createObject("Lane");
    // An offset and a scale other than 1 make a copy that kept its world placement show up with
    // local values that are not clean.
    parent->transform().setLocalPosition({0, -4, 10});
    parent->transform().setLocalScale({3, 3, 3});
  }
  // The asset root is static and outlives the fixture, so it is reset for the tests that follow.
  void TearDown() override { engine::Assets::setRoot(""); }
  // Checks local values, so a clean copy takes on the parent's offset and scale. The expected
  // scale of 1 also shows that the template's own scale of 2 is overwritten.
  void expectCleanUnderParent(const SceneObject& copy) {
    EXPECT_EQ(copy.transform().parent(), &parent->transform());
    expectNear(copy.transform().localPosition(), {0, 0, 0});
    expectNear(copy.transform().localEulerAngles(), {0, 0, 0});
    expectNear(copy.transform().localScale(), {1, 1, 1});
  }
  World world;
  SceneObject* coin = nullptr;
  SceneObject* parent = nullptr;
};

TEST_F(PrefabLoaderTest, TemplateWithParentGetsACleanPlacementAndTheTemplateName) {
  Ref<SceneObject> copy = OxPrefabLoader::Instantiate(*coin, *parent);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Coin");
  expectCleanUnderParent(*copy);
  EXPECT_FALSE(copy->isTemplate());
  ASSERT_EQ(copy->transform().childCount(), 1);
  // Only the top of the copy is reset; its child keeps the stored local offset.
  expectNear(copy->transform().getChild(0).localPosition(), {0, 1, 0});

  Ref<SceneObject> viaTransform = OxPrefabLoader::Instantiate(*coin, parent->transform());
  ASSERT_TRUE(viaTransform);
  expectCleanUnderParent(*viaTransform);
}

TEST_F(PrefabLoaderTest, TemplateWithoutParentStaysAtTheOriginWithItsScale) {
  Ref<SceneObject> copy = OxPrefabLoader::Instantiate(*coin, nullptr);
  ASSERT_TRUE(copy);
  EXPECT_EQ(copy->name(), "Coin");
  EXPECT_EQ(copy->transform().parent(), nullptr);
  // The template is stored at (5, 6, 7), turned by 90 degrees about y. Both are dropped here,
  // while the scale of 2 stays.
  expectNear(copy->transform().position(), {0, 0, 0});
  expectNear(copy->transform().eulerAngles(), {0, 0, 0});
  expectNear(copy->transform().localScale(), {2, 2, 2});
  // An empty Ref as parent means no parent, just as nullptr does, and is not an error.
  EXPECT_EQ(OxPrefabLoader::Instantiate(*coin, Ref<SceneObject>())->transform().parent(), nullptr);
}

TEST_F(PrefabLoaderTest, ComponentTemplateYieldsTheCopysComponent) {
  AnimEventDestroy* templ = coin->getComponent<AnimEventDestroy>();
  Ref<AnimEventDestroy> copy = OxPrefabLoader::Instantiate(*templ, parent->transform());
  ASSERT_TRUE(copy);
  // The result has to be the component on the new object, not the one passed in.
  EXPECT_NE(copy.get(), templ);
  EXPECT_EQ(copy->objectName(), "Coin");
  expectCleanUnderParent(copy->sceneObject());
}

TEST_F(PrefabLoaderTest, MissingTemplateIsACallerError) {
  // Unlike an empty parent, an empty template is refused with an exception.
  EXPECT_THROW(OxPrefabLoader::Instantiate(Ref<SceneObject>(), *parent), engine::MissingReferenceError);
}

TEST_F(PrefabLoaderTest, PathForAComponentKeepsTheStoredPlacementWithoutParent) {
  // This overload, when given no parent, keeps the stored position and rotation. Loading by path
  // also leaves " (Clone)" on the name, which the template overloads do not.
  Ref<AnimEventDestroy> top = OxPrefabLoader::Instantiate<AnimEventDestroy>("Prefabs/Coin", nullptr);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->objectName(), "Coin (Clone)");
  expectNear(top->transform().position(), {5, 6, 7});
  expectNear(top->transform().eulerAngles(), {0, 90, 0});

  // With a parent, the stored placement gives way to the clean local one, as in the other
  // overloads.
  Ref<AnimEventDestroy> under =
      OxPrefabLoader::Instantiate<AnimEventDestroy>("Prefabs/Coin", parent->transform());
  ASSERT_TRUE(under);
  expectCleanUnderParent(under->sceneObject());
}

TEST_F(PrefabLoaderTest, PathForASceneObjectStartsAtTheOrigin) {
  // Differs from the component version by path: without a parent, position is reset to the origin,
  // and only the scale of 2 is kept.
  Ref<SceneObject> top = OxPrefabLoader::Instantiate("Prefabs/Coin", nullptr);
  ASSERT_TRUE(top);
  EXPECT_EQ(top->name(), "Coin (Clone)");
  expectNear(top->transform().position(), {0, 0, 0});
  expectNear(top->transform().localScale(), {2, 2, 2});
  Ref<SceneObject> under = OxPrefabLoader::Instantiate("Prefabs/Coin", *parent);
  ASSERT_TRUE(under);
  expectCleanUnderParent(*under);
}

TEST_F(PrefabLoaderTest, MissingAssetIsEmptyAndOnlyTheSceneObjectPathLogs) {
  LogCapture log;
  EXPECT_FALSE(OxPrefabLoader::Instantiate<AnimEventDestroy>("Prefabs/Nope", parent->transform()));
  EXPECT_FALSE(
      OxPrefabLoader::Instantiate<AnimEventDestroy>("Prefabs/Plain", parent->transform()));  // has no T
  // Checked before the scene object overload runs, so the single line found below can only come
  // from that call.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_FALSE(OxPrefabLoader::Instantiate("Prefabs/Nope", *parent));
  ASSERT_EQ(log.lines().size(), 1u);
  EXPECT_EQ(log.lines()[0].level, LogLevel::Error);
  EXPECT_EQ(log.lines()[0].text, "Resource not found (Prefabs/Nope)");
  // Plain exists but lacks the component, so this also shows that no copy of it was left under the
  // parent.
  EXPECT_EQ(parent->transform().childCount(), 0);
}

// Every overload hands back empty, and nothing touches the freed copy (run under ASan), when the
// copy destroys itself while it is made: OxDestroyOnAwake in editing mode, where destroy acts at
// once, and a component destroying its object at once in onCreate while playing.
template <class T>
void expectEveryOverloadEmpty(World& world, SceneObject& parent, const char* path) {
  // T has to sit on the top object of the template at path, because the component overload is
  // given that instance to copy from.
  SceneObject* templ = world.assets().loadTemplate(path);
  ASSERT_NE(templ, nullptr);
  T* component = templ->getComponent<T>();
  ASSERT_NE(component, nullptr);
  EXPECT_FALSE(OxPrefabLoader::Instantiate(*templ, parent)) << path << " #1";
  EXPECT_FALSE(OxPrefabLoader::Instantiate(*component, parent.transform())) << path << " #2";
  EXPECT_FALSE(OxPrefabLoader::Instantiate(*templ, parent.transform())) << path << " #3";
  EXPECT_FALSE(OxPrefabLoader::Instantiate(*templ, nullptr)) << path << " #3 without parent";
  EXPECT_FALSE(OxPrefabLoader::Instantiate<T>(path, parent.transform())) << path << " #4";
  EXPECT_FALSE(OxPrefabLoader::Instantiate(path, parent)) << path << " #5";
  // An empty result alone could hide a copy still attached to the parent, so the children are
  // counted as well.
  EXPECT_EQ(parent.transform().childCount(), 0) << path;
}

TEST_F(PrefabLoaderTest, CopyDestroyedWhileItIsMadeIsEmptyForEveryOverload) {
  // OxDestroyOnAwake acts at once only outside play, so the mode is switched before its copies are
  // made and back before the next case.
  world.setPlaying(false);
  expectEveryOverloadEmpty<OxDestroyOnAwake>(world, *parent, "Prefabs/Doomed");
  world.setPlaying(true);
  expectEveryOverloadEmpty<SelfDestructing>(world, *parent, "Prefabs/SelfDestructing");
  // Three templates have been loaded by now, Coin and the two used here, and none of them is
  // counted as a live object.
  EXPECT_EQ(world.liveObjectCount(), 1u);  // only the parent
}

TEST_F(PrefabLoaderTest, PathsOutsideTheAssetFolderAreRefused) {
  // A path that climbs out with ".." throws, whereas a missing asset inside the folder gives an
  // empty result.
  EXPECT_THROW(OxPrefabLoader::Instantiate("../Prefabs/Coin", *parent), engine::ArgumentError);
}

}  // namespace
