// Singleton<T>: find or create, the holder object and its survival across scene loads, the
// quitting flag, re-entrant creation; SingletonN<T>: made once on first use.
#include "foundation/Singleton.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"
#include "foundation/SingletonN.h"

using namespace pelmora;

using engine::Ref;
using engine::SceneObject;
using engine::World;

// Exercises the singleton templates with small probe types, mostly inside a real World. The state
// behind instance() is kept per T and outlives a test's World, so the fixture clears it through
// OnEditorInit before each of its tests. Within a test, destroying a T leaves that T's instance()
// answering empty until the next clear. Comparing live object counts around a call shows whether
// it found an object or made one.
class PlainHub : public Singleton<PlainHub> {};

namespace foundationtest {
class NsHub : public Singleton<NsHub> {};

/// Reaches its own instance while it is being created, as a component's onCreate may.
class SelfReaching : public Singleton<SelfReaching> {
 public:
  Ref<SelfReaching> seenInCreate;
  // Runs inside the outer instance() call, so the nested call has to hand back the object still
  // being created, neither waiting for it nor making a second.
  void onCreate() override { seenInCreate = instance(); }
};

/// Destroys its holder at once while it is being created.
class SelfDestroying : public Singleton<SelfDestroying> {
 public:
  void onCreate() override { world().destroyImmediate(sceneObject()); }
};

class CountedN : public SingletonN<CountedN> {
 public:
  // Nothing resets this count, so the test that expects 0 must be the first user of CountedN in
  // the process.
  static inline int made = 0;
  CountedN() { ++made; }
};
}  // namespace foundationtest

using foundationtest::NsHub;
using foundationtest::SelfDestroying;
using foundationtest::SelfReaching;

namespace {

class SingletonTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::setRoot(PELMORA_TEST_DATA);
    // A world torn down by an earlier test destroyed its instances and set the flag.
    PlainHub::OnEditorInit();
    // The flag is separate for each T, so a new probe type used with this fixture needs its own
    // line here.
    NsHub::OnEditorInit();
    SelfReaching::OnEditorInit();
    SelfDestroying::OnEditorInit();
  }
  void TearDown() override { engine::Assets::setRoot(""); }
  // As a fixture member it is built before SetUp and destroyed after TearDown, so flags set by its
  // teardown are still there when the next test starts.
  World world;
};

TEST_F(SingletonTest, FirstInstanceCreatesANamedHolderThatSurvivesSceneLoads) {
  struct Case {
    Ref<SceneObject> (*make)();
    const char* name;
  };
  const Case cases[] = {
      {[] { return Ref<SceneObject>(PlainHub::instance()->sceneObject()); }, "(singleton) PlainHub"},
      {[] { return Ref<SceneObject>(NsHub::instance()->sceneObject()); },
       "(singleton) foundationtest::NsHub"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Taken afresh for each row, because the holder from the PlainHub row is still alive when the
    // NsHub row runs: the counts go 0 to 1, then 1 to 2.
    std::size_t before = world.liveObjectCount();
    Ref<SceneObject> holder = c.make();
    ASSERT_TRUE(holder);
    EXPECT_EQ(holder->name(), c.name);
    EXPECT_EQ(holder->scene(), &world.persistentScene());
    EXPECT_EQ(world.liveObjectCount(), before + 1);
    EXPECT_EQ(c.make(), holder);  // the second call creates nothing
    EXPECT_EQ(world.liveObjectCount(), before + 1);
  }
  Ref<PlainHub> plain = PlainHub::instance();
  world.loadScene("Scenes/Empty");
  world.step(0.1);
  // A Ref turns false once its object is destroyed, so this shows the original holder survived;
  // the next line rules out a replacement.
  EXPECT_TRUE(plain);
  EXPECT_EQ(PlainHub::instance(), plain);
  EXPECT_TRUE(NsHub::CheckInstance());
}

TEST_F(SingletonTest, PlacedInstanceIsReturnedUnchanged) {
  SceneObject& placed = world.createObject("Placed");
  PlainHub& hub = placed.addComponent<PlainHub>();
  std::size_t before = world.liveObjectCount();
  EXPECT_FALSE(PlainHub::CheckInstance());  // never searches by itself
  EXPECT_EQ(PlainHub::instance().get(), &hub);
  EXPECT_TRUE(PlainHub::CheckInstance());
  EXPECT_EQ(world.liveObjectCount(), before);
  EXPECT_EQ(placed.name(), "Placed");
  EXPECT_EQ(placed.scene(), &world.activeScene());  // not moved to the persistent scene
}

TEST_F(SingletonTest, InactivePlacedInstanceIsNotFound) {
  SceneObject& off = world.createObject("Off");
  off.addComponent<PlainHub>();
  off.setActive(false);
  Ref<PlainHub> hub = PlainHub::instance();
  ASSERT_TRUE(hub);
  // The search passed over the inactive object, so instance() made a holder of its own.
  EXPECT_NE(&hub->sceneObject(), &off);
}

TEST_F(SingletonTest, TwoPlacedInstancesYieldOneOfThemAndCreateNothing) {
  PlainHub& a = world.createObject("A").addComponent<PlainHub>();
  PlainHub& b = world.createObject("B").addComponent<PlainHub>();
  std::size_t before = world.liveObjectCount();
  Ref<PlainHub> first = PlainHub::instance();
  // Which of the two is found is left open; the test only requires that later calls keep to the
  // same one.
  EXPECT_TRUE(first.get() == &a || first.get() == &b);
  EXPECT_EQ(PlainHub::instance(), first);
  EXPECT_EQ(world.liveObjectCount(), before);
}

TEST_F(SingletonTest, DestroyingTheInstanceEmptiesItUntilOnEditorInit) {
  Ref<PlainHub> hub = PlainHub::instance();
  world.destroy(hub->sceneObject());
  world.step(0.1);
  ASSERT_FALSE(hub);
  std::size_t before = world.liveObjectCount();
  EXPECT_FALSE(PlainHub::instance());
  EXPECT_FALSE(PlainHub::CheckInstance());
  EXPECT_EQ(world.liveObjectCount(), before);
  world.createObject("Late").addComponent<PlainHub>();
  EXPECT_FALSE(PlainHub::instance());  // even with another T present

  PlainHub::OnEditorInit();
  Ref<PlainHub> again = PlainHub::instance();
  ASSERT_TRUE(again);
  // The name proves the search found the placed object; a newly made holder would be called
  // "(singleton) PlainHub".
  EXPECT_EQ(again->objectName(), "Late");
}

TEST_F(SingletonTest, DestroyingATNotHeldAsInstanceAlsoEndsIt) {
  world.createObject("A").addComponent<PlainHub>();
  world.createObject("B").addComponent<PlainHub>();
  Ref<PlainHub> held = PlainHub::instance();
  // Picks whichever object instance() did not choose, since either may be held.
  SceneObject& other = held->objectName() == "A" ? *world.find("B") : *world.find("A");
  world.destroyImmediate(other);
  EXPECT_TRUE(held);
  // The held object is still alive, yet instance() is empty: the destruction of any PlainHub sets
  // the flag for the type.
  EXPECT_FALSE(PlainHub::instance());
}

TEST_F(SingletonTest, EachTHasItsOwnState) {
  world.destroyImmediate(PlainHub::instance()->sceneObject());
  EXPECT_FALSE(PlainHub::instance());
  EXPECT_TRUE(NsHub::instance());
}

TEST_F(SingletonTest, CreationThatReachesInstanceAgainDoesNotDeadlock) {
  std::size_t before = world.liveObjectCount();
  Ref<SelfReaching> s = SelfReaching::instance();
  ASSERT_TRUE(s);
  EXPECT_EQ(s->seenInCreate, s);
  EXPECT_EQ(world.liveObjectCount(), before + 1);
}

TEST_F(SingletonTest, HolderMadeInEditingModeIsNotKeptAcrossLoads) {
  world.setPlaying(false);
  Ref<PlainHub> hub = PlainHub::instance();
  ASSERT_TRUE(hub);
  // Being in the active scene rather than the persistent one is what lets a scene load remove it.
  EXPECT_EQ(hub->sceneObject().scene(), &world.activeScene());
}

TEST(SingletonWithoutWorld, InstanceNamesTheMissingWorld) {
  // Clears a flag left by an earlier test's world, so the outcome does not depend on test order.
  PlainHub::OnEditorInit();
  ASSERT_EQ(World::current(), nullptr);
  EXPECT_THROW(PlainHub::instance(), engine::MissingReferenceError);
}

TEST(SingletonN, MadeOnFirstUseAndThenAlwaysTheSame) {
  using foundationtest::CountedN;
  // Must come before the first instance() call, which would create the object.
  EXPECT_FALSE(CountedN::CheckInstance());
  EXPECT_EQ(CountedN::made, 0);
  CountedN& a = CountedN::instance();
  EXPECT_TRUE(CountedN::CheckInstance());
  EXPECT_EQ(&CountedN::instance(), &a);
  EXPECT_EQ(CountedN::made, 1);
}

TEST_F(SingletonTest, HolderDestroyedWhileItIsMadeGivesEmpty) {
  // The holder is already gone when creation returns, so the caller gets an empty Ref, not a
  // dangling one.
  EXPECT_FALSE(SelfDestroying::instance());
  EXPECT_FALSE(SelfDestroying::CheckInstance());
  EXPECT_EQ(world.liveObjectCount(), 0u);
}

}  // namespace
