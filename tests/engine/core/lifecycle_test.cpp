// The lifecycle rules every component relies on, each shown with a small scene.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"

using namespace pelmora;

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

class Lifecycle : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::setRoot(PELMORA_TEST_DATA);
    journal().clear();
  }
  void TearDown() override { Assets::setRoot(""); }
  // Returns the lines written since the last call and empties the journal, so that each
  // expectation covers one step of the test only.
  std::vector<std::string> take() {
    auto j = journal();
    journal().clear();
    return j;
  }
  World world;
};

using Lines = std::vector<std::string>;

TEST_F(Lifecycle, SceneLoadCreatesAllThenEnablesAllThenStartsBeforeFirstFrame) {
  world.loadScene("Scenes/Order");
  // With all creates ahead of the first enable, an onEnable can count on every active component of
  // the scene having been created. Starts are not part of loading; they wait for the first step.
  EXPECT_EQ(take(), (Lines{"a.create", "b.create", "c.create", "a.enable", "b.enable", "c.enable"}));
  world.step(0.1);
  EXPECT_EQ(take(), (Lines{"a.start", "b.start", "c.start", "a.update", "b.update", "c.update", "a.late",
                           "b.late", "c.late"}));
}

TEST_F(Lifecycle, InactiveObjectGetsCreateWhenFirstActivated) {
  world.loadScene("Scenes/Order");
  world.step(0.1);
  take();
  SceneObject* off = world.find("B")->transform().find("Off")
                         ? &world.find("B")->transform().find("Off")->sceneObject()
                         : nullptr;
  ASSERT_NE(off, nullptr);
  off->setActive(true);
  EXPECT_EQ(take(), (Lines{"off.create", "off.enable"}));
  world.step(0.1);
  // Only the first line is checked, since the other recorders of the scene write in the same
  // frame. It is enough to show that the start comes before any update.
  EXPECT_EQ(take().front(), "off.start");
}

TEST_F(Lifecycle, ReferencesInSceneFilesResolveById) {
  world.loadScene("Scenes/Order");
  Recorder* a = world.find("A")->getComponent<Recorder>();
  // The scene file names the target by id; after loading, the reference must lead to the live
  // object C.
  ASSERT_TRUE(a->target);
  EXPECT_EQ(a->target->name(), "C");
}

TEST_F(Lifecycle, InstantiateDuringFrameRunsCreateEnableInsideCallAndStartBeforeFirstUpdate) {
  // Clearing `templ` after the copy makes this spawn once, so the second frame shows only what the
  // copy itself does.
  struct Spawner : Component {
    SceneObject* templ = nullptr;
    void onUpdate() override {
      if (templ) {
        world().instantiate(*templ);
        journal().push_back("spawned");
        templ = nullptr;
      }
    }
  };
  SceneObject* templ = world.assets().loadTemplate("Prefabs/Pair");
  ASSERT_NE(templ, nullptr);
  world.createObject("S").addComponent<Spawner>().templ = templ;
  world.step(0.1);
  // The copy is created and enabled before instantiate returns, hence before "spawned". It gets no
  // start, update or late update in the frame that made it.
  EXPECT_EQ(take(), (Lines{"p.create", "p.enable", "spawned"}));
  world.step(0.1);
  EXPECT_EQ(take(), (Lines{"p.start", "p.update", "p.late"}));
}

TEST_F(Lifecycle, InstantiateNamesCloneAndRemapsInternalReferences) {
  SceneObject* templ = world.assets().loadTemplate("Prefabs/Pair");
  SceneObject& copy = *world.instantiate(*templ);
  EXPECT_EQ(copy.name(), "Pair (Clone)");
  Recorder* r = copy.getComponent<Recorder>();
  ASSERT_TRUE(r->target);
  // The target must be the copy's own child. Left unmapped, it would still point into the
  // template.
  EXPECT_EQ(r->target.get(), &copy.transform().getChild(0).sceneObject());
  EXPECT_NE(r->target.get(), &templ->transform().getChild(0).sceneObject());
  EXPECT_EQ(copy.transform().getChild(0).localPosition(), Vector3(1, 0, 0));
  // Templates never run hooks.
  EXPECT_EQ(take(), (Lines{"p.create", "p.enable"}));
}

TEST_F(Lifecycle, DeactivationIsImmediateAndStopsFrameCallsAndCoroutines) {
  struct Ticker : Component {
    int ticks = 0;
    // Counts once for each time it is resumed, so a tick count that stands still means the
    // coroutine no longer runs.
    Coroutine loop() {
      for (;;) {
        ++ticks;
        co_await nextFrame();
      }
    }
    void onStart() override { startCoroutine(loop()); }
  };
  SceneObject& parent = world.createObject("P");
  SceneObject& child = world.createObject("C", &parent.transform());
  auto& rec = child.addComponent<Recorder>();
  rec.label = "c";
  auto& ticker = child.addComponent<Ticker>();
  world.step(0.1);
  world.step(0.1);
  int ticksBefore = ticker.ticks;
  take();
  parent.setActive(false);
  // The disable line is there before any step, so it was written inside setActive.
  EXPECT_EQ(take(), (Lines{"c.disable"}));
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(child.activeSelf());
  world.step(0.1);
  world.step(0.1);
  EXPECT_EQ(take(), Lines{});
  EXPECT_EQ(ticker.ticks, ticksBefore);
  parent.setActive(true);
  EXPECT_EQ(take(), (Lines{"c.enable"}));
  world.step(0.1);
  // No second "c.start" appears: a component starts once, however often it is enabled again. That
  // is also why the ticker's onStart does not launch its loop anew.
  EXPECT_EQ(take(), (Lines{"c.update", "c.late"}));
  EXPECT_EQ(ticker.ticks, ticksBefore);  // coroutines do not come back on their own
}

TEST_F(Lifecycle, DeferredDestructionKeepsChildInParentListUntilFrameEnds) {
  struct Killer : Component {
    Ref<SceneObject> victim;
    std::size_t childrenSeenAfter = 0;
    void onUpdate() override {
      if (victim) {
        // Fetched before the destruction is asked for, so that the child list can be read
        // afterwards without going through the victim.
        SceneObject& parent = victim->transform().parent()->sceneObject();
        world().destroy(*victim);
        childrenSeenAfter = parent.transform().children().size();
        victim = nullptr;
      }
    }
  };
  SceneObject& parent = world.createObject("P");
  SceneObject& child = world.createObject("C", &parent.transform());
  child.addComponent<Recorder>().label = "c";
  Ref<SceneObject> childRef(child);
  auto& killer = world.createObject("K").addComponent<Killer>();
  killer.victim = childRef;
  world.step(0.1);
  // One child is still listed right after destroy(), so code walking the children during the frame
  // does not have the list change under it. The child leaves the list when the frame ends.
  EXPECT_EQ(killer.childrenSeenAfter, 1u);
  EXPECT_FALSE(childRef);
  EXPECT_EQ(parent.transform().childCount(), 0);
  auto j = take();
  ASSERT_GE(j.size(), 2u);
  // The child's recorder also takes part in the frame before it goes, so only the last two lines
  // are compared.
  EXPECT_EQ(j[j.size() - 2], "c.disable");
  EXPECT_EQ(j.back(), "c.destroy");
}

TEST_F(Lifecycle, DestroyImmediateAndTimedDestroy) {
  SceneObject& a = world.createObject("A");
  Ref<SceneObject> ra(a);
  world.destroyImmediate(a);
  EXPECT_FALSE(ra);
  // Following a Ref to a destroyed object throws; it does not hand out a dangling pointer.
  EXPECT_THROW((void)ra->name(), MissingReferenceError);

  SceneObject& b = world.createObject("B");
  Ref<SceneObject> rb(b);
  // After two steps 1.0 of the 1.5 seconds have passed and the object must live; the third step
  // reaches 1.5. Halves are exact in floating point, so rounding cannot shift the result by a
  // frame.
  world.destroy(b, 1.5f);
  world.step(0.5);
  world.step(0.5);
  EXPECT_TRUE(rb);
  world.step(0.5);
  EXPECT_FALSE(rb);
}

TEST_F(Lifecycle, ExceptionInOneHookIsLoggedAndOthersStillRun) {
  LogCapture log;
  world.createObject("Bad").addComponent<enginetest::Thrower>();
  world.createObject("Good").addComponent<Recorder>().label = "g";
  world.step(0.1);
  world.step(0.1);
  auto errors = log.texts(LogLevel::Error);
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("Thrower"), std::string::npos);
  EXPECT_NE(errors[0].find("'Bad'"), std::string::npos);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
  // Two updates in two steps: the exception from Bad cut neither frame short for the objects after
  // it.
  EXPECT_EQ(world.find("Good")->getComponent<Recorder>()->updates, 2);
}

TEST_F(Lifecycle, PersistentObjectsSurviveSceneLoads) {
  world.loadScene("Scenes/Order");
  SceneObject& keep = world.createObject("Keep");
  world.dontDestroyOnLoad(keep);
  // A Ref follows the object and not its name, so it goes empty on reload even though the new
  // scene has an "A" again.
  Ref<SceneObject> a(world.find("A"));
  world.loadScene("Scenes/Order");
  EXPECT_FALSE(a);
  EXPECT_EQ(world.find("Keep"), &keep);
  EXPECT_NE(world.find("A"), nullptr);
}

TEST_F(Lifecycle, BadSceneFilesNameFileAndPath) {
  // Returns a plain text when nothing is thrown, so a load that wrongly succeeds shows up as a
  // readable mismatch. Exceptions other than AssetError pass through and fail the test.
  auto message = [&](const char* path) {
    try {
      world.loadScene(path);
    } catch (const AssetError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message("Scenes/BadField"),
            "Scenes/BadField.json: /objects/0/components/0/nope: unknown field \"nope\" of Recorder");
  // The unknown type sits in a child: the failed load destroys the partial tree it had made.
  auto liveObjects = [] {
    std::size_t n = 0;
    // Slots may be empty, so only those that still hold an object count. This also finds leftovers
    // that no scene or name leads to.
    for (const auto& slot : detail::currentSlotTable().slots) n += slot.object != nullptr;
    return n;
  };
  const std::size_t before = liveObjects();
  EXPECT_EQ(
      message("Scenes/BadType"),
      "Scenes/BadType.json: /objects/0/children/0/components/0: unknown component type \"NoSuchThing\"");
  EXPECT_EQ(liveObjects(), before);
  EXPECT_THROW(world.loadScene("Scenes/Missing"), AssetError);
  // A bad file leaves the running scene as it was.
  world.loadScene("Scenes/Order");
  EXPECT_THROW(world.loadScene("Scenes/BadField"), AssetError);
  EXPECT_NE(world.find("A"), nullptr);
  // Leaving the asset root is treated as a bad argument, unlike a file that is merely missing,
  // which gives AssetError.
  EXPECT_THROW(world.loadScene("../secrets"), ArgumentError);
  // A missing template is reported by null, where a missing scene throws.
  EXPECT_EQ(world.assets().loadTemplate("Prefabs/Missing"), nullptr);
}

TEST_F(Lifecycle, ComponentEnableSwitch) {
  auto& r = world.createObject("A").addComponent<Recorder>();
  take();
  r.setEnabled(false);
  world.step(0.1);
  EXPECT_EQ(take(), (Lines{"r.disable"}));
  r.setEnabled(true);
  world.step(0.1);
  // The start comes only now, because the component was disabled before its first frame and a
  // disabled one does not start.
  EXPECT_EQ(take(), (Lines{"r.enable", "r.start", "r.update", "r.late"}));
}

TEST_F(Lifecycle, DestroyingATransformIsRefusedAtOnceInEveryMode) {
  SceneObject& a = world.createObject("A");
  EXPECT_THROW(world.destroy(a.transform()), ArgumentError);
  world.step(0.1);  // nothing was queued that could fail at the end of the frame
  world.setPlaying(false);
  EXPECT_THROW(world.destroy(a.transform()), ArgumentError);
  EXPECT_TRUE(Ref<SceneObject>(a));
}

TEST_F(Lifecycle, ComponentThatDestroysItsObjectAtOnceInOnCreateIsNotEnabled) {
  struct SelfDestructing : Component {
    void onCreate() override { world().destroyImmediate(sceneObject()); }
    void onEnable() override { journal().push_back("enabled"); }
  };
  // Held by Ref, since the object no longer exists when addComponent returns. For the same reason
  // the component reference it returns is not kept.
  Ref<SceneObject> a = world.createObject("A");
  a->addComponent<SelfDestructing>();
  EXPECT_FALSE(a);
  world.step(0.1);
  EXPECT_EQ(take(), Lines{});
}

}  // namespace
