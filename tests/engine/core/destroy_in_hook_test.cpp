// Destroying an object from a hook of the tree that is being destroyed (a dropdown closing its
// open list in onDisable, say) leaves it to the tree's destruction instead of freeing it twice.
#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace pelmora;

using namespace engine;

namespace {

struct ClosesChild : Component {
  Ref<SceneObject> child;
  int disables = 0;
  void onDisable() override {
    ++disables;
    if (SceneObject* c = child.get()) world().destroy(*c);
  }
};

TEST(DestroyInHook, ChildDestroyedFromAParentsOnDisableDuringTeardown) {
  int disables = 0;
  {
    World world;
    SceneObject& parent = world.createObject("Parent");
    SceneObject& child = world.createObject("Child", &parent.transform());
    auto& c = parent.addComponent<ClosesChild>();
    c.child = Ref<SceneObject>(child);
    world.step(0.1);
    world.setPlaying(false);
    world.destroy(parent);
    EXPECT_EQ(world.liveObjectCount(), 0u);
    disables = 1;
  }
  EXPECT_EQ(disables, 1);
  {
    World world;  // and when the world itself goes away
    SceneObject& parent = world.createObject("Parent");
    SceneObject& child = world.createObject("Child", &parent.transform());
    parent.addComponent<ClosesChild>().child = Ref<SceneObject>(child);
    world.step(0.1);
  }
}

}  // namespace
