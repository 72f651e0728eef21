// The lifetime components: countdowns, create-time actions, the animation-event destroy and the
// timed destroy, and their settings as read from a scene file.
#include "foundation/LifetimeComponents.h"

#include <gtest/gtest.h>

#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

using namespace pelmora;

using engine::Ref;
using engine::SceneObject;
using engine::World;

/// Counts the frame calls it gets, to show an object's components stay silent while inactive.
class LifeProbe : public engine::Component {
 public:
  int enables = 0, updates = 0;
  void onEnable() override { ++enables; }
  void onUpdate() override { ++updates; }
};
PELMORA_COMPONENT(LifeProbe, "LifeProbe") {}

namespace {

class LifetimeTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Assets::setRoot(PELMORA_TEST_DATA); }
  void TearDown() override { engine::Assets::setRoot(""); }
  /// Sets liveTime before the component's first onEnable, as a scene file does.
  template <class T>
  T& addCountdown(SceneObject& o, float liveTime) {
    o.setActive(false);
    T& c = o.addComponent<T>();
    c.liveTime = liveTime;
    o.setActive(true);
    return c;
  }
  void steps(int n, double dt) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  World world;
};

TEST_F(LifetimeTest, AutoDestroyActsOnTheFrameThatGoesBelowZero) {
  Ref<SceneObject> o = world.createObject("O");
  addCountdown<OxAutoDestroy>(*o, 3);
  steps(3, 1.0);  // remaining time is exactly 0: not below
  EXPECT_TRUE(o);
  world.step(1.0);
  EXPECT_FALSE(o);
}

TEST_F(LifetimeTest, ZeroLiveTimeWaitsForAFrameWithTimePassing) {
  Ref<SceneObject> o = world.createObject("O");
  addCountdown<OxAutoDestroy>(*o, 0);
  world.time().setTimeScale(0);
  steps(5, 1.0);
  EXPECT_TRUE(o);
  world.time().setTimeScale(1);
  world.step(0.01);
  EXPECT_FALSE(o);
}

TEST_F(LifetimeTest, AutoDisableCountsAgainAfterReactivation) {
  SceneObject& o = world.createObject("O");
  addCountdown<OxAutoDisable>(o, 1);
  steps(2, 0.75);
  EXPECT_FALSE(o.activeSelf());
  steps(3, 0.75);  // inactive objects get no frame calls
  o.setActive(true);
  world.step(0.75);
  EXPECT_TRUE(o.activeSelf());
  world.step(0.75);
  EXPECT_FALSE(o.activeSelf());
}

TEST_F(LifetimeTest, AutoDestroyRestartsWhenReenabled) {
  Ref<SceneObject> o = world.createObject("O");
  OxAutoDestroy& d = addCountdown<OxAutoDestroy>(*o, 1);
  world.step(0.75);
  d.setEnabled(false);
  d.setEnabled(true);
  world.step(0.75);
  EXPECT_TRUE(o);
  world.step(0.75);
  EXPECT_FALSE(o);
}

TEST_F(LifetimeTest, DestroyRemovesItsObjectThatLongAfterItsFirstFrame) {
  Ref<SceneObject> o = world.createObject("O");
  Destroy& d = o->addComponent<Destroy>();
  world.step(0.5);  // first frame: t = 0.5, destruction due at 2.0
  d.time = 100;     // too late to matter
  steps(2, 0.5);
  EXPECT_TRUE(o);
  world.step(0.5);
  EXPECT_FALSE(o);
}

TEST_F(LifetimeTest, AnimEventDestroyIsCalledByName) {
  Ref<SceneObject> o = world.createObject("O");
  o->addComponent<AnimEventDestroy>().callMethod("OnDestroyEvent");
  EXPECT_TRUE(o);  // deferred to the end of the frame
  world.step(0.1);
  EXPECT_FALSE(o);
}

TEST_F(LifetimeTest, SceneSettingsDefaultsAndCreateTimeActions) {
  world.loadScene("Scenes/Lifetimes");
  SceneObject* defaults = world.find("Defaults");
  SceneObject* set = world.find("Set");
  ASSERT_TRUE(defaults && set);
  EXPECT_EQ(defaults->getComponent<OxAutoDestroy>()->liveTime, 3);
  EXPECT_EQ(defaults->getComponent<OxAutoDisable>()->liveTime, 3);
  EXPECT_EQ(defaults->getComponent<Destroy>()->time, 1.5f);
  EXPECT_EQ(set->getComponent<OxAutoDestroy>()->liveTime, 0.5f);
  EXPECT_EQ(set->getComponent<OxAutoDisable>()->liveTime, 7);
  EXPECT_EQ(set->getComponent<Destroy>()->time, 4);

  Ref<SceneObject> gone = world.find("Gone");
  EXPECT_TRUE(gone);  // until the end of the first frame
  SceneObject* hidden = nullptr;
  world.forEachObject(
      [&](SceneObject& o) {
        if (o.name() == "Hidden") hidden = &o;
      },
      true);
  ASSERT_NE(hidden, nullptr);
  EXPECT_FALSE(hidden->activeSelf());
  LifeProbe* probe = hidden->getComponent<LifeProbe>();
  world.step(0.1);
  EXPECT_FALSE(gone);
  EXPECT_EQ(probe->enables + probe->updates, 0);
  hidden->setActive(true);
  world.step(0.1);
  EXPECT_EQ(probe->enables, 1);
  EXPECT_EQ(probe->updates, 1);

  Ref<SceneObject> kept = world.find("Kept");
  ASSERT_TRUE(kept);
  world.loadScene("Scenes/Empty");
  EXPECT_TRUE(kept);
  EXPECT_FALSE(world.find("Defaults"));
}

}  // namespace
