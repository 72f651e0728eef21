// Lifecycle edges: hooks that switch their component off (or free it) and then throw, components
// that never came alive, starts that never happen, and objects made under inactive parents.
#include <gtest/gtest.h>

#include "TestComponents.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"

using namespace pelmora;

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

using Lines = std::vector<std::string>;

// Copies the shared journal and empties it, so each expectation sees only the lines written since
// the previous take(). Called with its result dropped, it throws away the lines left by setup.
Lines take() {
  Lines j = journal();
  journal().clear();
  return j;
}

// The numeric values matter: the test names its objects Bad0, Bad1 and Bad2 from them and expects
// the errors in that order.
enum class Escape { Disable, DeactivateObject, DestroyAtOnce };

/// Leaves the per-frame pass in one of three ways, then throws, from onUpdate or onLateUpdate.
struct LeavesThenThrows : Component {
  Escape how = Escape::Disable;
  bool late = false;
  void leaveAndThrow() {
    switch (how) {
      case Escape::Disable:
        setEnabled(false);
        break;
      case Escape::DeactivateObject:
        sceneObject().setActive(false);
        break;
      case Escape::DestroyAtOnce:
        // The component is gone once this returns, so nothing after it may read a member. The
        // throw below uses only a literal.
        world().destroyImmediate(*this);
        break;
    }
    throw std::runtime_error("left and broke");
  }
  // `late` picks which of the two hooks breaks, so each component throws from one of them only.
  void onUpdate() override {
    if (!late) leaveAndThrow();
  }
  void onLateUpdate() override {
    if (late) leaveAndThrow();
  }
};

TEST(LifecycleEdges, EveryFailingPerFrameHookIsLoggedEvenWhenItLeftThePassFirst) {
  for (bool late : {false, true}) {
    World world;
    LogCapture log;
    for (Escape how : {Escape::Disable, Escape::DeactivateObject, Escape::DestroyAtOnce}) {
      auto& c =
          world.createObject("Bad" + std::to_string(static_cast<int>(how))).addComponent<LeavesThenThrows>();
      c.how = how;
      c.late = late;
    }
    world.step(0.1);
    // Three errors after two steps mean one per component: the first step logs all three, the
    // second must add none.
    world.step(0.1);  // none of them runs again
    const Lines errors = log.texts(LogLevel::Error);
    const std::string hook = late ? "onLateUpdate" : "onUpdate";
    ASSERT_EQ(errors.size(), 3u) << hook;
    // Only the first two components still exist when their exception is reported, so only their
    // messages can name the object. The third was destroyed inside the hook and gets a different
    // wording, checked after the loop.
    for (int i = 0; i < 2; ++i) {
      EXPECT_NE(errors[i].find("on 'Bad" + std::to_string(i) + "' failed in " + hook + ": left and broke"),
                std::string::npos)
          << errors[i];
    }
    EXPECT_NE(errors[2].find("destroyed in " + hook + " failed there: left and broke"), std::string::npos)
        << errors[2];
  }
}

// Neither type is given to PELMORA_COMPONENT, so typeName() has no registered name to return for
// them.
struct UnregisteredOne : Component {};
struct UnregisteredTwo : Component {};

TEST(LifecycleEdges, TypeNameOfAnUnregisteredTypeStaysValidAfterOtherLookups) {
  World world;
  SceneObject& o = world.createObject("O");
  auto& one = o.addComponent<UnregisteredOne>();
  auto& two = o.addComponent<UnregisteredTwo>();
  std::string_view first = one.typeName();
  // The characters are copied before the second lookup. Comparing two views of one shared buffer
  // would pass even after that buffer had been overwritten.
  const std::string expected(first);
  EXPECT_NE(expected.find("UnregisteredOne"), std::string::npos) << expected;
  std::string_view second = two.typeName();
  EXPECT_NE(std::string(second).find("UnregisteredTwo"), std::string::npos);
  EXPECT_EQ(first, expected) << "the first view must not change when another name is asked for";
}

// `world` is constructed with the fixture, before SetUp() sets the asset root, so scenes and
// templates may only be loaded from the test bodies.
class LifecycleEdgesScene : public ::testing::Test {
 protected:
  void SetUp() override {
    Assets::setRoot(PELMORA_TEST_DATA);
    journal().clear();
  }
  void TearDown() override { Assets::setRoot(""); }
  World world;
};

// "Off" in Scenes/Order is inactive from the start, so its Recorder never got onCreate.
TEST_F(LifecycleEdgesScene, NeverCreatedComponentGetsNoOnDestroy) {
  // `playing` chooses between deferred destruction and destruction at once; `componentOnly`
  // chooses whether the recorder or its whole object is destroyed.
  struct Case {
    const char* name;
    bool playing;
    bool componentOnly;
  };
  const Case cases[] = {
      {"object, deferred", true, false},
      {"object, at once", false, false},
      {"component, deferred", true, true},
      {"component, at once", false, true},
  };
  for (const Case& k : cases) {
    // The "at once" cases leave playing switched off, so it has to come back on before the next
    // case loads its scene and steps it.
    world.setPlaying(true);
    world.loadScene("Scenes/Order");
    world.step(0.1);
    SceneObject& off = world.find("B")->transform().find("Off")->sceneObject();
    Ref<Recorder> rec(off.getComponent<Recorder>());
    take();
    world.setPlaying(k.playing);
    if (k.componentOnly)
      world.destroy(*rec);
    else
      world.destroy(off);
    // In play mode the destruction waits for the end of a frame, so the reference goes empty only
    // after this step.
    world.step(0.1);
    EXPECT_FALSE(rec) << k.name;
    // rfind with position 0 matches only at the start of the line, so "off.destroy" would be
    // caught while lines from the other recorders in the scene are let through.
    for (const std::string& line : take())
      EXPECT_EQ(line.rfind("off.", 0), std::string::npos) << k.name << ": " << line;
  }
}

TEST_F(LifecycleEdgesScene, ComponentAddedAndDestroyedInOneFrameNeverStarts) {
  // `done` limits this to one spawn, so the later steps can only show what is left over from the
  // first frame. `added` is a Ref so that the test can ask about the component after it is gone.
  struct AddsAndDrops : Component {
    bool viaObject = false, done = false;
    Ref<Recorder> added;
    void onUpdate() override {
      if (done) return;
      done = true;
      SceneObject& o = world().createObject("Late");
      added = o.addComponent<Recorder>();
      added->label = "late";
      if (viaObject)
        world().destroy(o);
      else
        world().destroy(*added);
    }
  };
  for (bool viaObject : {false, true}) {
    World w;
    journal().clear();
    auto& s = w.createObject("S").addComponent<AddsAndDrops>();
    s.viaObject = viaObject;
    w.step(0.1);
    EXPECT_FALSE(s.added);
    // Two more frames make sure the start was dropped and not just put off to a later frame.
    w.step(0.1);
    w.step(0.1);
    // Its create and enable ran inside addComponent (the label was set after them); nothing else.
    EXPECT_EQ(take(), (Lines{"r.create", "r.enable", "late.disable", "late.destroy"})) << viaObject;
  }
}

// The first step runs with `refuse` false and brings both counters to 1. From then on each attempt
// to enable the component is undone inside its own onEnable, so the counters must stay at 1.
TEST_F(LifecycleEdgesScene, DisablingItselfInOnEnableAfterARestartStopsFrameCalls) {
  struct Flaky : Component {
    bool refuse = false;
    int updates = 0, lates = 0;
    void onEnable() override {
      if (refuse) setEnabled(false);
    }
    void onUpdate() override { ++updates; }
    void onLateUpdate() override { ++lates; }
  };
  // Re-enabled from outside the frame and from another component's onUpdate (mid-pass).
  struct Enabler : Component {
    Ref<Flaky> target;
    // Since the target refuses each time, it is found disabled again in the next frame, and the
    // three steps below make three attempts in the middle of a pass.
    void onUpdate() override {
      if (target && !target->enabled()) target->setEnabled(true);
    }
  };
  for (bool midPass : {false, true}) {
    World w;
    auto& f = w.createObject("F").addComponent<Flaky>();
    w.step(0.1);
    ASSERT_EQ(f.updates, 1);
    f.setEnabled(false);
    f.refuse = true;
    if (midPass)
      w.createObject("E").addComponent<Enabler>().target = f;
    else
      f.setEnabled(true);
    for (int i = 0; i < 3; ++i) w.step(0.1);
    EXPECT_FALSE(f.enabled()) << midPass;
    EXPECT_FALSE(f.isActiveAndEnabled()) << midPass;
    EXPECT_EQ(f.updates, 1) << midPass;
    EXPECT_EQ(f.lates, 1) << midPass;
  }
}

// Covers both ways of making an object under an inactive parent: building it with createObject and
// addComponent, and copying a template.
TEST_F(LifecycleEdgesScene, ObjectMadeUnderAnInactiveParentWaitsForItsActivation) {
  SceneObject* templ = world.assets().loadTemplate("Prefabs/Pair");
  ASSERT_NE(templ, nullptr);
  SceneObject& parent = world.createObject("P");
  parent.setActive(false);
  SceneObject& made = world.createObject("Made", &parent.transform());
  made.addComponent<Recorder>().label = "made";
  Ref<SceneObject> copy = world.instantiate(*templ, &parent.transform());
  ASSERT_TRUE(copy);
  EXPECT_FALSE(made.activeInHierarchy());
  // The object's own switch is still on; only the parent holds it back. That is why activating the
  // parent alone is enough to wake it.
  EXPECT_TRUE(made.activeSelf());
  EXPECT_FALSE(copy->activeInHierarchy());
  EXPECT_FALSE(copy->transform().getChild(0).sceneObject().activeInHierarchy());
  world.step(0.1);
  // Not even onCreate has run, although the components were added and a whole frame has passed.
  EXPECT_EQ(take(), Lines{});
  parent.setActive(true);
  EXPECT_TRUE(made.activeInHierarchy());
  EXPECT_TRUE(copy->activeInHierarchy());
  // Created all, then enabled all, in creation order.
  EXPECT_EQ(take(), (Lines{"made.create", "p.create", "made.enable", "p.enable"}));
  world.step(0.1);
  EXPECT_EQ(take(), (Lines{"made.start", "p.start", "made.update", "p.update", "made.late", "p.late"}));
}

// Copies skip the hooks their type leaves at the defaults; each hook a type declares still runs.
struct OnlyUpdates : Component {
  int updates = 0;
  void onUpdate() override { ++updates; }
};
struct OnlyEnables : Component {
  void onEnable() override { journal().push_back("enable"); }
  void onDisable() override { journal().push_back("disable"); }
};
// Declares no hook itself. The set of default hooks must still equal its base's, or copies would
// skip the inherited onEnable and onDisable.
struct InheritsEnables : OnlyEnables {};
struct HidesItsCreate : Component {
 private:
  // Being private must not hide the override: the hook still counts as declared and has to run on
  // copies.
  void onCreate() override { journal().push_back("create"); }
};
PELMORA_COMPONENT(OnlyUpdates, "LifecycleEdges.OnlyUpdates") {}
PELMORA_COMPONENT(InheritsEnables, "LifecycleEdges.InheritsEnables") {}
PELMORA_COMPONENT(HidesItsCreate, "LifecycleEdges.HidesItsCreate") {}

TEST(LifecycleEdges, CopiesRunEveryHookTheirTypeDeclaresOrInherits) {
  EXPECT_EQ(Component::defaultHooksOf<InheritsEnables>(), Component::defaultHooksOf<OnlyEnables>());
  EXPECT_NE(Component::defaultHooksOf<OnlyEnables>(), Component::defaultHooksOf<Component>());
  EXPECT_NE(Component::defaultHooksOf<HidesItsCreate>(), Component::defaultHooksOf<Component>());

  World world;
  SceneObject& templ = world.createTemplateObject("T");
  templ.addComponent<OnlyUpdates>();
  templ.addComponent<InheritsEnables>();
  templ.addComponent<HidesItsCreate>();
  journal().clear();
  Ref<SceneObject> copy = world.instantiate(templ);
  // InheritsEnables was added before HidesItsCreate, yet "create" comes first, because all creates
  // of the copied tree run before its first enable.
  EXPECT_EQ(take(), (Lines{"create", "enable"}));
  world.step(0.1);
  world.step(0.1);
  EXPECT_EQ(copy->getComponent<OnlyUpdates>()->updates, 2);
  copy->setActive(false);
  EXPECT_EQ(take(), Lines{"disable"});
}

}  // namespace

// Re-enabling older components puts them back between newer ones; the update pass must still run
// in creation order and skip exactly the ones switched off or destroyed afterwards.
TEST_F(LifecycleEdgesScene, UpdateOrderSurvivesReenablingInTheMiddleAndLaterRemovals) {
  // Held as Refs because one of the recorders is destroyed further down.
  std::vector<Ref<Recorder>> r;
  for (const char* label : {"a", "b", "c", "d"}) {
    auto& rec = world.createObject(label).addComponent<Recorder>();
    rec.label = label;
    r.emplace_back(rec);
  }
  world.step(0.1);
  r[1]->setEnabled(false);
  r[0]->setEnabled(false);
  world.step(0.1);
  // They come back in the reverse of their creation order. Simply appending them to the pass would
  // give c, d, b, a; the expected order is a, b, c, d.
  r[1]->setEnabled(true);  // back in between a and c
  r[0]->setEnabled(true);  // back in front
  world.step(0.1);
  take();
  world.step(0.1);
  EXPECT_EQ(take(),
            (Lines{"a.update", "b.update", "c.update", "d.update", "a.late", "b.late", "c.late", "d.late"}));
  // Takes out two neighbours in different ways, c by its switch and b with its object, so the pass
  // has to close the gap between a and d.
  r[2]->setEnabled(false);
  world.destroyImmediate(r[1]->sceneObject());
  take();
  world.step(0.1);
  EXPECT_EQ(take(), (Lines{"a.update", "d.update", "a.late", "d.late"}));
}

// Activating a tree whose onCreate makes a copy: the copy is activated fully inside the hook, and
// the outer pass still goes on with the rest of its own components, create before enable.
TEST_F(LifecycleEdgesScene, ActivationThatInstantiatesFromOnCreateFinishesBothTrees) {
  // onCreate dereferences `templ` without a check, so the pointer must be set before the component
  // first becomes active.
  struct SpawnsOnCreate : Component {
    SceneObject* templ = nullptr;
    Ref<SceneObject> spawned;
    void onCreate() override {
      journal().push_back("spawn.create");
      spawned = world().instantiate(*templ);
    }
  };
  SceneObject* pair = world.assets().loadTemplate("Prefabs/Pair");
  ASSERT_TRUE(pair);
  SceneObject& outer = world.createObject("Outer");
  // Switched off before the component is added. On an active object addComponent would run
  // onCreate straight away, while `templ` is still null.
  outer.setActive(false);
  auto& spawner = outer.addComponent<SpawnsOnCreate>();
  spawner.templ = pair;
  outer.addComponent<Recorder>().label = "o";
  take();
  outer.setActive(true);
  // The copy's create and enable are nested inside the spawner's onCreate. The recorder on the
  // outer object is created only after that, and the outer pass has not lost its place.
  EXPECT_EQ(take(), (Lines{"spawn.create", "p.create", "p.enable", "o.create", "o.enable"}));
  ASSERT_TRUE(spawner.spawned);
  Recorder* rec = spawner.spawned->getComponent<Recorder>();
  ASSERT_TRUE(rec && rec->target);
  // The copy's reference leads to its own child, so references inside the template were remapped
  // even for a copy made in the middle of an activation.
  EXPECT_EQ(rec->target.get(), &spawner.spawned->transform().getChild(0).sceneObject());
}

namespace {

/// A template with one recorder labelled `label`.
SceneObject& recorderTemplate(World& w, const char* label) {
  SceneObject& t = w.createTemplateObject(std::string("T.") + label);
  t.addComponent<Recorder>().label = label;
  return t;
}

// The copy's direct parent is switched on itself and only its grandparent is off. Looking at the
// parent's own switch alone would wake the copy too early.
TEST(LifecycleEdges, ACopyUnderAnActiveChildOfAnInactiveObjectWaitsForTheObject) {
  World w;
  journal().clear();
  SceneObject& outer = w.createObject("Outer");
  SceneObject& inner = w.createObject("Inner", &outer.transform());
  outer.setActive(false);
  ASSERT_TRUE(inner.activeSelf());
  SceneObject& t = recorderTemplate(w, "c");
  // The overload that takes a position and rotation must wait just like the plain one.
  for (bool placed : {false, true}) {
    Ref<SceneObject> copy = placed ? w.instantiate(t, Vector3(1, 2, 3), Quaternion(), &inner.transform())
                                   : w.instantiate(t, &inner.transform());
    ASSERT_TRUE(copy);
    EXPECT_FALSE(copy->activeInHierarchy());
    EXPECT_FALSE(copy->getComponent<Recorder>()->isActiveAndEnabled());
  }
  w.step(0.1);
  EXPECT_EQ(take(), Lines{});
  outer.setActive(true);
  // Both copies wake in one pass, so the two creates come before the two enables.
  EXPECT_EQ(take(), (Lines{"c.create", "c.create", "c.enable", "c.enable"}));
}

// Tries several ways to wake the template by accident: activating the object above it, moving that
// object under another parent, switching the new parent off and on, and running a frame.
TEST(LifecycleEdges, ATemplateUnderASceneObjectStaysInert) {
  World w;
  journal().clear();
  SceneObject& s = w.createObject("S");
  s.addComponent<Recorder>().label = "s";
  s.setActive(false);
  SceneObject& t = w.createTemplateObject("T", &s.transform());
  t.addComponent<Recorder>().label = "t";
  w.createTemplateObject("TChild", &t.transform()).addComponent<Recorder>().label = "tc";
  take();
  s.setActive(true);
  EXPECT_FALSE(t.activeInHierarchy());
  SceneObject& p = w.createObject("P");
  s.transform().setParent(&p.transform());
  p.setActive(false);
  p.setActive(true);
  w.step(0.1);
  EXPECT_FALSE(t.activeInHierarchy());
  EXPECT_FALSE(t.getComponent<Recorder>()->isActiveAndEnabled());
  // The templates' labels are "t" and "tc", so a line from either would not begin with 's'.
  for (const std::string& line : take()) EXPECT_EQ(line[0], 's') << line;
  EXPECT_EQ(w.liveObjectCount(), 2u);  // S and P: templates are not live objects
  // Three recorders exist, but the search must return the one on S and pass over the two on
  // templates.
  EXPECT_EQ(w.findObjectOfType<Recorder>(true), s.getComponent<Recorder>());
}

struct StartWitness : Component {
  // Shared by all instances and worlds, so a start is seen whichever world runs it. The label
  // tells whose storage it ran on.
  static inline std::vector<std::string> starts;
  std::string label;
  void onStart() override { starts.push_back(label); }
  void onUpdate() override {}
};

TEST(LifecycleEdges, AComponentDestroyedBeforeItsStartNeverStartsAndNeitherDoesWhatTakesItsPlace) {
  // A start queued for a destroyed component would run on whatever is made in its storage next.
  World a;
  SceneObject& doomed = a.createObject("Doomed");
  // A second world keeps the two starts apart: a stale start would run in a.step(), while the
  // proper start of `second` may only come from b.step().
  World b;
  b.setPlaying(true);
  // Made before `first` is destroyed, so that the component added to it is the next one to ask for
  // storage.
  SceneObject& other = b.createObject("Other");
  auto& first = doomed.addComponent<StartWitness>();
  first.label = "first";
  a.destroyImmediate(first);
  auto& second = other.addComponent<StartWitness>();  // made where `first` was, where storage is reused
  second.label = "second";
  StartWitness::starts.clear();
  a.step(0.1);
  EXPECT_EQ(StartWitness::starts, std::vector<std::string>{});
  b.step(0.1);
  EXPECT_EQ(StartWitness::starts, std::vector<std::string>{"second"});
  // The list is static and outlives the test, so it is emptied again at the end.
  StartWitness::starts.clear();
}

TEST(LifecycleEdges, UnloadingASceneTakesItsObjectsThatSitInsideTemplates) {
  World w;
  journal().clear();
  SceneObject& t = w.createTemplateObject("T");
  SceneObject& holder = w.createTemplateObject("Holder", &t.transform());
  Scene& level = w.createScene("Level");
  SceneObject& moved = w.createObject("Moved");
  moved.addComponent<Recorder>().label = "m";
  moved.transform().setParent(&holder.transform());
  // T already contains Moved, so the copy holds a recorder labelled "m" as well. Inside a template
  // it was never created, which is why the unload logs one "m.destroy" and not two.
  Ref<SceneObject> copy = w.instantiate(t, &moved.transform());  // a copy made in the scene, inside T
  Ref<SceneObject> movedRef(moved);
  take();
  w.unloadScene(level);
  EXPECT_FALSE(movedRef);
  EXPECT_FALSE(copy);
  EXPECT_EQ(holder.transform().childCount(), 0);
  // There is no "m.disable" here: the recorder had already stopped being active when its object
  // moved into the template.
  EXPECT_EQ(take(), (Lines{"m.destroy"}));
  // What is left of the template copies and moves on as before.
  SceneObject& again = w.createObject("Again");
  again.transform().setParent(&holder.transform());
  again.transform().setParent(nullptr);
  EXPECT_EQ(again.scene(), &w.activeScene());
  // Child 0 of the copy stands for Holder. It must be empty, since Moved was unloaded and Again
  // was moved back out.
  EXPECT_EQ(w.instantiate(t)->transform().getChild(0).childCount(), 0);
}

}  // namespace
