// The Animator component and the animation pass: poses written into the object tree each frame,
// events calling registered methods, speed, state and parameter calls, and controllers loaded as
// assets from scene files.
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorControllerAsset.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/platform/AssetFiles.h"

using namespace pelmora;

namespace animtest {

// The list is shared by all receivers, so one comparison shows both who was called and in what
// order. Being static, it outlives a test, and the fixture has to clear it.
std::vector<std::string>& calls() {
  static std::vector<std::string> c;
  return c;
}

/// Receives animation events by name.
class Receiver : public engine::Component {
 public:
  // Prefixes this receiver's entries, so that a test with several objects can tell which one was
  // called.
  std::string label = "r";
  // Asks for destruction through destroy(), which leaves the object in place until the end of the
  // frame, so the component is still alive when this returns.
  void OnDestroyEvent() {
    calls().push_back(label + ".destroy");
    world().destroy(sceneObject());
  }
  void Vanish() {
    // The entry must be written first: destroyImmediate takes this component down with its object,
    // and label must not be read after that.
    calls().push_back(label + ".vanish");
    world().destroyImmediate(sceneObject());
  }
  /// Replaces the controller of the object's Animator.
  void Swap() {
    calls().push_back(label + ".swap");
    sceneObject().getComponent<engine::Animator>()->setController(swapTo);
  }
  // The test sets this before stepping; Swap hands it to the Animator while that step's events are
  // still being delivered.
  std::shared_ptr<const engine::AnimatorController> swapTo;
  void Say(std::string text) { calls().push_back(label + ".say " + text); }
  // std::to_string prints six decimals, so 2.5 is recorded as "2.500000".
  void Count(float n) { calls().push_back(label + ".count " + std::to_string(n)); }
};

// Its handler throws, to show that a failing event does not stop the frame or the events after it.
class Bomb : public engine::Component {
 public:
  void Explode() { throw std::runtime_error("boom"); }
};

}  // namespace animtest

// Events find their method by the strings registered here, and the type name given here is the one
// that error messages print.
PELMORA_COMPONENT(animtest::Receiver, "AnimTestReceiver") {
  t.method("OnDestroyEvent", &animtest::Receiver::OnDestroyEvent);
  t.method("Vanish", &animtest::Receiver::Vanish);
  t.method("Swap", &animtest::Receiver::Swap);
  t.method("Say", &animtest::Receiver::Say);
  t.method("Count", &animtest::Receiver::Count);
}
PELMORA_COMPONENT(animtest::Bomb, "AnimTestBomb") { t.method("Explode", &animtest::Bomb::Explode); }

namespace pelmora::engine {
namespace {

using animtest::calls;
using Lines = std::vector<std::string>;

// Parses without a loader, so clips in these strings have to be written inline; a clip path would
// throw. "test" is the asset name that a parse error would show.
std::shared_ptr<const AnimatorController> controller(const char* json) {
  return std::make_shared<const AnimatorController>(AnimatorController::parse(json, "test"));
}

bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-4f; }
// Compares the angle between the two rotations instead of their components.
bool near(Quaternion a, Quaternion b) { return Quaternion::angle(a, b) < 0.05f; }

class AnimatorTest : public ::testing::Test {
 protected:
  // Drops the calls left by the previous test, since the list is static.
  void SetUp() override { calls().clear(); }

  /// An object with a Body child (with a Fin) and an Animator playing `json`.
  Animator& animated(const char* name, const char* json) {
    SceneObject& o = world.createObject(name);
    SceneObject& body = world.createObject("Body", &o.transform());
    world.createObject("Fin", &body.transform());
    Animator& a = o.addComponent<Animator>();
    a.setController(controller(json));
    return a;
  }
  // The path must exist: the result of find is dereferenced without a check, so use this only for
  // children the test has created.
  static Transform& child(Animator& a, const char* path) { return *a.transform().find(path); }

  // Members are destroyed in reverse order, so the world goes first, while the log capture and the
  // asset root are still in place. Keep world last.
  ScopedAssetRoot root{PELMORA_TEST_DATA};
  LogCapture log;
  World world;
};

// ---- Events ---------------------------------------------------------------------------------------

const char* kEvents = R"({"states": [{"name": "pop", "clip": {"length": 1, "events": [
  {"time": 0.5, "function": "Say", "string": "hello"},
  {"time": 0.5, "function": "Count", "float": 2.5},
  {"time": 0.5, "function": "Nobody"},
  {"time": 0.5, "function": "OnDestroyEvent"}]}}]})";

TEST_F(AnimatorTest, EventsCallRegisteredMethodsAndAHandlerCanDestroyTheObject) {
  Animator& a = animated("Coin", kEvents);
  a.sceneObject().addComponent<animtest::Receiver>().label = "coin";
  // A second receiver on an object without an Animator. Its label must not appear in the calls,
  // because events go to the components of the animated object itself.
  world.createObject("Other").addComponent<animtest::Receiver>().label = "other";
  Ref<SceneObject> coin(a.sceneObject());

  // The clock reaches 0.3, short of the events at 0.5. The next step takes it to 0.6 and fires all
  // four.
  world.step(0.3);
  EXPECT_TRUE(calls().empty());
  world.step(0.3);
  // Events with equal times run in the order the clip lists them. "Nobody" comes before
  // OnDestroyEvent and is missing here, yet it does not hold up the destroy.
  EXPECT_EQ(calls(), (Lines{"coin.say hello", "coin.count 2.500000", "coin.destroy"}));
  EXPECT_FALSE(coin);  // destroyed at the end of that frame
  // Destroying the object also takes its Animator out of the system, so later frames do not visit
  // it.
  EXPECT_EQ(world.system<AnimationSystem>().size(), 0u);
  EXPECT_EQ(log.texts(LogLevel::Warning),
            (Lines{"'Nobody' AnimationEvent has no receiver (Animator on 'Coin')"}));
}

TEST_F(AnimatorTest, HandlerFailuresAreLoggedWithTheComponentAndTheRestStillRun) {
  Animator& a = animated("Coin", R"({"states": [{"name": "s", "clip": {"loop": true, "length": 1, "events": [
    {"time": 0.5, "function": "Explode"}, {"time": 0.5, "function": "Say", "string": "after"},
    {"time": 0.6, "function": "Count", "string": "not a number"}, {"time": 0.7, "function": "Nobody"}]}}]})");
  a.sceneObject().addComponent<animtest::Bomb>();
  a.sceneObject().addComponent<animtest::Receiver>().label = "coin";
  // The clock reads 0.5, 1.0, 1.5 and 2.0. An event exactly at the end of a step waits for the
  // next one, so the events fire in the second and fourth steps.
  for (int i = 0; i < 4; ++i) world.step(0.5);  // the loop passes 0.5 .. 0.7 twice
  EXPECT_EQ(calls(), (Lines{"coin.say after", "coin.say after"}));
  auto errors = log.texts(LogLevel::Error);
  // Two errors per pass, from Explode and Count, over two passes. Unlike the missing receiver, a
  // failing handler is logged each time.
  ASSERT_EQ(errors.size(), 4u);
  EXPECT_EQ(errors[0], "AnimTestBomb on 'Coin' failed in animation event 'Explode': boom");
  EXPECT_EQ(errors[1],
            "AnimTestReceiver on 'Coin' failed in animation event 'Count': Method 'Count' needs a number "
            "argument.");
  // A missing receiver is reported once, not on every pass.
  EXPECT_EQ(log.texts(LogLevel::Warning).size(), 1u);
}

TEST_F(AnimatorTest, AHandlerDestroyingItsObjectAtOnceEndsItsEventsAndOthersAnimateOn) {
  // Both events sit at 0.5. Vanish comes first, so "late" is already due when its object
  // disappears.
  const char* json = R"({"states": [{"name": "s", "clip": {"length": 1,
    "tracks": [{"path": "Body", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]}],
    "events": [{"time": 0.5, "function": "Vanish"}, {"time": 0.5, "function": "Say", "string": "late"}]}}]})";
  Animator& first = animated("First", json);
  first.sceneObject().addComponent<animtest::Receiver>().label = "first";
  Ref<SceneObject> gone(first.sceneObject());
  // Added after the first Animator, so it shows whether removing one in the middle of the pass
  // makes the system skip the next.
  Animator& second = animated("Second", json);
  world.step(0.6);
  EXPECT_FALSE(gone);
  // "late" must not be called, since its receiver went away with the object.
  EXPECT_EQ(calls(), (Lines{"first.vanish"}));
  EXPECT_TRUE(near(child(second, "Body").localPosition(), {0.6f, 0, 0}));
  world.step(0.2);
  EXPECT_TRUE(near(child(second, "Body").localPosition(), {0.8f, 0, 0}));
  EXPECT_EQ(world.system<AnimationSystem>().size(), 1u);
}

TEST_F(AnimatorTest, EventsOfAStepAllFireEvenWhenAHandlerReplacesTheController) {
  // The text is long enough to need heap storage. If the events of this step pointed into the old
  // controller, Say would read freed memory once Swap had replaced it.
  Animator& a = animated("Swimmer", R"({"states": [{"name": "s", "clip": {"length": 1, "events": [
    {"time": 0.5, "function": "Swap"}, {"time": 0.5, "function": "Say", "string": "a rather long text, kept on the heap"}]}}]})");
  auto& receiver = a.sceneObject().addComponent<animtest::Receiver>();
  receiver.swapTo = controller(R"({"states": [{"name": "other"}]})");
  world.step(0.6);
  EXPECT_EQ(calls(), (Lines{"r.swap", "r.say a rather long text, kept on the heap"}));
  // The swap takes effect at once: the Animator is in the default state of the new controller,
  // although the old controller's Say still ran.
  EXPECT_EQ(a.currentStateName(), "other");
}

// ---- Pose ---------------------------------------------------------------------------------------

TEST_F(AnimatorTest, ThePoseIsWrittenIntoTheObjectAndItsNamedDescendantsEveryFrame) {
  Animator& a = animated("Swimmer", R"({"states": [{"name": "s", "clip": {"length": 1, "tracks": [
    {"path": "", "scale": [[0, 1, 1, 1], [1, 2, 2, 2]]},
    {"path": "Body", "position": [[0, 0, 0, 0], [1, 0, -2, 0]]},
    {"path": "Body/Fin", "rotation": [[0, 0, 0, 0], [1, 0, 0, 90]]},
    {"path": "Tail", "position": [[0, 0, 0, 0]]}]}}]})");
  // The track with the empty path animates the object itself, but only its scale. This position
  // must survive each frame.
  a.transform().setLocalPosition({0, 3, 0});
  // In frame 2, for example, t is 0.5: the scale is 1.5, Body is at y -1 and Fin is turned by 45
  // degrees. By frame 5 the clock is at 1.25 and t stays at 1.
  for (int frame = 1; frame <= 5; ++frame) {
    world.step(0.25);
    float t = std::min(frame * 0.25f, 1.0f);  // the clip does not loop: it holds its end
    EXPECT_TRUE(near(a.transform().localScale(), Vector3::one() * (1 + t))) << frame;
    EXPECT_TRUE(near(a.transform().localPosition(), {0, 3, 0})) << "not animated, so left alone";
    EXPECT_TRUE(near(child(a, "Body").localPosition(), {0, -2 * t, 0})) << frame;
    EXPECT_TRUE(near(child(a, "Body/Fin").localRotation(), Quaternion::euler(0, 0, 90 * t))) << frame;
  }
  // Five frames ran without a Tail, but the warning is given once.
  EXPECT_EQ(log.texts(LogLevel::Warning),
            (Lines{"Animator on 'Swimmer' has no object at 'Tail' to animate"}));

  // A destroyed target is looked up again: a new Fin takes its place.
  world.destroyImmediate(a.transform().find("Body/Fin")->sceneObject());
  // The new Fin has not been turned. It reaches 90 degrees only if the Animator drops the
  // destroyed target and finds this one, and if a clip held at its end is still written.
  SceneObject& fin = world.createObject("Fin", &child(a, "Body"));
  world.step(0.25);
  EXPECT_TRUE(near(fin.transform().localRotation(), Quaternion::euler(0, 0, 90)));
}

TEST_F(AnimatorTest, SpeedZeroFreezesThePoseAndTheClock) {
  Animator& a = animated("Swimmer", R"({"states": [{"name": "s", "clip": {"loop": true, "length": 1,
    "tracks": [{"path": "Body", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]}],
    "events": [{"time": 0.5, "function": "Say", "string": "tick"}]}}]})");
  a.sceneObject().addComponent<animtest::Receiver>();
  world.step(0.25);
  a.setSpeed(0);
  Transform& body = child(a, "Body");
  for (int i = 0; i < 8; ++i) {
    body.setLocalPosition({5, 5, 5});  // the frozen pose still holds the animated properties
    world.step(0.25);
    EXPECT_TRUE(near(body.localPosition(), {0.25f, 0, 0}));
  }
  // Eight frozen steps of 0.25 would have added 2 seconds and passed the event at 0.5 twice.
  EXPECT_DOUBLE_EQ(a.stateTime(), 0.25);
  EXPECT_TRUE(calls().empty());

  a.setSpeed(2);
  // At speed 2 the step counts as 0.3, taking the clock from 0.25 to 0.55 and across the event at
  // 0.5.
  world.step(0.15);
  EXPECT_TRUE(near(body.localPosition(), {0.55f, 0, 0}));
  EXPECT_EQ(calls(), (Lines{"r.say tick"}));
  EXPECT_THROW(a.setSpeed(-1), ArgumentOutOfRangeError);
  // The refused value must leave the earlier speed of 2 in place.
  EXPECT_FLOAT_EQ(a.speed(), 2);

  // Scaled time: a paused game does not animate either.
  world.time().setTimeScale(0);
  world.step(0.25);
  EXPECT_TRUE(near(body.localPosition(), {0.55f, 0, 0}));
}

TEST_F(AnimatorTest, DisabledOrInactiveAnimatorsDoNotAdvanceAndResumeWhereTheyWere) {
  // Body's x equals the clip time in seconds, so the position shows how much time the Animator has
  // counted.
  Animator& a = animated("Swimmer", R"({"states": [{"name": "s", "clip": {"length": 4,
    "tracks": [{"path": "Body", "position": [[0, 0, 0, 0], [4, 4, 0, 0]]}]}}]})");
  AnimationSystem& system = world.system<AnimationSystem>();
  world.step(1);
  a.setEnabled(false);
  // A disabled Animator leaves the system altogether instead of being skipped there, and an
  // inactive object has the same effect below.
  EXPECT_EQ(system.size(), 0u);
  world.step(1);
  a.setEnabled(true);
  a.sceneObject().setActive(false);
  world.step(1);
  EXPECT_EQ(system.size(), 0u);
  a.sceneObject().setActive(true);
  world.step(1);
  EXPECT_EQ(system.size(), 1u);
  // Four seconds pass in the world, but one is spent disabled and one inactive, which leaves 2.
  EXPECT_TRUE(near(child(a, "Body").localPosition(), {2, 0, 0}));
}

TEST_F(AnimatorTest, ACopyStartsFreshAndAnimatesItsOwnChildren) {
  Animator& original = animated("Swimmer", R"({"parameters": [{"name": "dive", "type": "bool"}],
    "states": [
      {"name": "idle", "clip": {"loop": true, "length": 1, "tracks": [{"path": "Body", "position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]},
       "transitions": [{"to": "dive", "conditions": [{"param": "dive", "equals": true}]}]},
      {"name": "dive", "clip": {"loop": true, "length": 1, "tracks": [{"path": "Body", "position": [[0, 0, -1, 0], [1, 0, -1, 0]]}]}}]})");
  // Speed is a setting and goes over to the copy. The dive parameter and the current state are
  // playback state, which the copy must not inherit.
  original.setSpeed(0.5f);
  original.setBool("dive", true);
  world.step(0.5);
  ASSERT_EQ(original.currentStateName(), "dive");

  Animator& copy = *world.instantiate(original);
  EXPECT_EQ(copy.currentStateName(), "idle");
  EXPECT_EQ(copy.getBool("dive"), false);
  EXPECT_FLOAT_EQ(copy.speed(), 0.5f);
  // The copy points at the same controller object; the controller is const, so sharing it is
  // enough.
  EXPECT_EQ(copy.controller(), original.controller());
  world.step(0.5);
  // Half speed over 0.5 seconds gives 0.25. The copied Body must move by itself while the
  // original's Body stays at y -1.
  EXPECT_TRUE(near(child(copy, "Body").localPosition(), {0.25f, 0, 0}));
  EXPECT_TRUE(near(child(original, "Body").localPosition(), {0, -1, 0}));
}

// ---- States and parameters -------------------------------------------------------------------

TEST_F(AnimatorTest, PlayAndParametersDriveTheStatesAndUnknownNamesOnlyWarnOnce) {
  // There is no controller yet. Calls in this state log a warning instead of throwing, so game
  // code may make them early.
  Animator& a = world.createObject("Swimmer").addComponent<Animator>();
  a.play("idle");
  a.setBool("dive", true);
  EXPECT_EQ(log.texts(LogLevel::Warning),
            (Lines{"Animator on 'Swimmer' has no controller, so it cannot play 'idle'",
                   "Animator on 'Swimmer' has no bool parameter named 'dive'"}));
  // Cleared so that the next list holds just the warnings given with a controller set.
  log.clear();

  a.setController("Anim/Swimmer");
  // Body and Fin are made after the controller is set, so the targets must be looked up later than
  // setController.
  world.createObject("Fin", &world.createObject("Body", &a.transform()).transform());
  // The default state is current as soon as the controller is set, before any step.
  EXPECT_EQ(a.currentStateName(), "idle");
  a.setBool("dive", true);
  world.step(0.25);
  EXPECT_EQ(a.currentStateName(), "dive");
  // The step that takes the transition shows the first frame of the new state.
  EXPECT_TRUE(near(child(a, "Body").localPosition(), {0, -1, 0}));

  a.setBool("dive", false);
  world.step(0.25);
  a.play("dash");
  world.step(0.125);  // dash plays the bob clip at twice the rate
  EXPECT_EQ(a.currentStateName(), "dash");
  // 0.125 seconds at twice the rate is 0.25 seconds into the clip.
  EXPECT_TRUE(near(child(a, "Body").localPosition(), {0, 0.5f, 0}));
  a.play("dash");  // from the start again
  EXPECT_DOUBLE_EQ(a.stateTime(), 0);

  // The second round repeats the four failing calls. The expected list still has four warnings,
  // one for each kind and name.
  for (int i = 0; i < 2; ++i) {
    a.play("nope");
    a.setBool("nope", true);
    a.setFloat("dive", 1);  // dive is a bool
    a.setTrigger("dive");
  }
  // None of the failed calls may change anything: the state is still dash and dive is still false.
  EXPECT_EQ(a.currentStateName(), "dash");
  EXPECT_EQ(a.getBool("dive"), false);
  EXPECT_EQ(log.texts(LogLevel::Warning),
            (Lines{"Animator on 'Swimmer' has no state named 'nope'",
                   "Animator on 'Swimmer' has no bool parameter named 'nope'",
                   "Animator on 'Swimmer' has no float parameter named 'dive'",
                   "Animator on 'Swimmer' has no trigger parameter named 'dive'"}));

  a.setTrigger("hit");
  world.step(0.1);
  EXPECT_EQ(a.currentStateName(), "damage");
}

// ---- Assets and scene files ----------------------------------------------------------------------

TEST_F(AnimatorTest, ASceneFileWithAnimatorsLoadsAndPlaysOneSharedController) {
  world.loadScene("Scenes/Animated");
  Animator* swimmer = world.find("Swimmer")->getComponent<Animator>();
  Animator* twin = world.find("Twin")->getComponent<Animator>();
  ASSERT_TRUE(swimmer && twin);
  ASSERT_TRUE(swimmer->controller());
  EXPECT_EQ(swimmer->controller(), twin->controller());  // loaded once per path
  // States 0 and 2 use the same clip path and so share one clip object.
  EXPECT_EQ(swimmer->controller()->clipOf(0), swimmer->controller()->clipOf(2));
  EXPECT_FLOAT_EQ(swimmer->speed(), 1);

  world.step(0.25);
  EXPECT_EQ(swimmer->currentStateName(), "idle");
  EXPECT_TRUE(near(world.find("Swimmer/Body")->transform().localPosition(), {0, 0.5f, 0}));
  EXPECT_TRUE(near(world.find("Twin/Body")->transform().localPosition(), {0, 0.5f, 0}));
  // The controller is shared but parameter values belong to each Animator, so Twin must not dive
  // as well.
  swimmer->setBool("dive", true);
  world.step(0.5);  // enters "dive" at its start
  EXPECT_TRUE(near(world.find("Swimmer/Body")->transform().localPosition(), {0, -1, 0}));
  EXPECT_TRUE(near(world.find("Twin/Body")->transform().localPosition(),
                   {0, 0.5f, 0}));  // still bobbing, on its way down
  // Swimmer is now 0.5 seconds into dive, where the Fin has turned 45 degrees.
  world.step(0.5);
  EXPECT_TRUE(near(world.find("Swimmer/Body/Fin")->transform().localRotation(), Quaternion::euler(0, 0, 45)));
  EXPECT_TRUE(log.texts(LogLevel::Warning).empty());
}

TEST_F(AnimatorTest, ABadControllerIsAnErrorNamingTheFileAndWhatIsWrong) {
  // Set exactly one of scene and controller and leave the other null; the loop picks the way to
  // load from that.
  struct Case {
    const char* scene;       // loaded as a scene, or
    const char* controller;  // set on an Animator by path
    // Pieces that must all appear in the message, so one error has to name the outer file as well
    // as the cause inside it.
    std::vector<std::string> mentions;
  };
  const Case cases[] = {
      {"Scenes/BadAnimator",
       nullptr,
       {"Scenes/BadAnimator.json", "controller", "Anim/BadSpeed.json", "/states/0/speed"}},
      {"Scenes/MissingAnimator",
       nullptr,
       {"Scenes/MissingAnimator.json", "\"Anim/NoSuchController\" not found"}},
      {nullptr,
       "Anim/MissingClip",
       {"Anim/MissingClip.json", "/states/0/clip", "\"Anim/Clips/NoSuchClip\" not found"}},
      {nullptr, "Anim/NotJson", {"Anim/NotJson.json", "invalid JSON"}},
      {nullptr, "Anim/NoSuchController", {"\"Anim/NoSuchController\" not found"}},
  };
  for (const Case& c : cases) {
    std::string message;
    try {
      if (c.scene) {
        world.loadScene(c.scene);
      } else {
        world.createObject("Swimmer").addComponent<Animator>().setController(c.controller);
      }
      // The message stays empty here, so the checks for the mentions below fail too.
      ADD_FAILURE() << "no error for " << (c.scene ? c.scene : c.controller);
    } catch (const AssetError& e) {
      message = e.what();
    }
    for (const std::string& m : c.mentions)
      EXPECT_NE(message.find(m), std::string::npos) << message << " / " << m;
  }
  // A path that leads out of the asset root is a wrong argument, reported by a different type than
  // the AssetError for a file that is not there.
  EXPECT_THROW(world.createObject("X").addComponent<Animator>().setController("../Outside"), ArgumentError);
}

TEST_F(AnimatorTest, TheSpinAssetTurnsACoinAboutYInPlace) {
  // This test needs the real Anim/Spin asset, so it points asset paths at PELMORA_ASSET_ROOT in
  // place of the fixture's test data.
  ScopedAssetRoot assets{PELMORA_ASSET_ROOT};
  SceneObject& coin = world.createObject("Coin");
  coin.transform().setLocalPosition({1, -1, 20});
  Animator& a = coin.addComponent<Animator>();
  a.setController("Anim/Spin");
  // The coin turns 180 degrees per second: 90 after 0.5 seconds and 180 after 1. At 2.25 seconds
  // it is 0.25 into its second turn, which gives 45.
  world.step(0.5);
  EXPECT_TRUE(near(coin.transform().localRotation(), Quaternion::euler(0, 90, 0)));
  world.step(0.5);
  EXPECT_TRUE(near(coin.transform().localRotation(), Quaternion::euler(0, 180, 0)));
  world.step(1.25);  // past the end of the turn: it loops
  EXPECT_TRUE(near(coin.transform().localRotation(), Quaternion::euler(0, 45, 0)));
  // The clip must leave the position alone, or the coin would jump away from where it was placed.
  EXPECT_TRUE(near(coin.transform().localPosition(), {1, -1, 20}));
}

}  // namespace
}  // namespace pelmora::engine
