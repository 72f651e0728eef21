#include "engine/anim/AnimatorEvaluator.h"

#include <gtest/gtest.h>

#include "engine/base/Errors.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

// A swimmer-like machine. Every clip moves the root's x from 0 to 1 over its length, so the pose
// shows how far the state has played; "loop" marks its passes with events.
const char* kController = R"({
  "parameters": [ {"name": "dive", "type": "bool"}, {"name": "hit", "type": "trigger"},
                  {"name": "jump", "type": "trigger"}, {"name": "speed", "type": "float"} ],
  "defaultState": "idle",
  "states": [
    {"name": "idle", "clip": {"loop": true, "tracks": [{"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]},
     "transitions": [{"to": "dive", "conditions": [{"param": "dive", "equals": true}]},
                     {"to": "start", "conditions": [{"param": "jump"}]}]},
    {"name": "dive", "clip": {"loop": true, "tracks": [{"position": [[0, 0, 0, 0], [2, 1, 0, 0]]}]},
     "transitions": [{"to": "idle", "conditions": [{"param": "dive", "equals": false}]}]},
    {"name": "start", "clip": {"tracks": [{"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}],
                               "events": [{"time": 0, "function": "Begin"}, {"time": 1, "function": "End"}]},
     "transitions": [{"to": "swim", "exitTime": 1}]},
    {"name": "swim", "clip": {"loop": true, "length": 1, "tracks": [{"position": [[0, 0, 0, 0], [1, 1, 0, 0]]}]},
     "speed": 2,
     "transitions": [{"to": "idle", "exitTime": 0.75, "conditions": [{"param": "speed", "less": 0.5}]}]},
    {"name": "loop", "clip": {"loop": true, "length": 1, "events": [
       {"time": 0, "function": "Zero"}, {"time": 0.5, "function": "Half", "string": "h"}, {"time": 1, "function": "Wrap"}]}},
    {"name": "damage", "clip": {"length": 0.5, "tracks": [{"path": "Body", "scale": [[0, 1, 1, 1], [0.5, 2, 2, 2]]}]}}
  ],
  "anyState": [{"to": "damage", "conditions": [{"param": "hit"}]}]
})";

class AnimatorEvaluatorTest : public ::testing::Test {
 protected:
  AnimatorEvaluatorTest()
      : evaluator(
            std::make_shared<const AnimatorController>(AnimatorController::parse(kController, "Anim/Test"))) {
  }

  float x() const {
    const auto& pose = evaluator.last().pose;
    return pose.empty() || !pose[0].position ? -1.0f : pose[0].position->x;
  }
  std::string events() const {
    std::string s;
    for (const AnimationEvent& e : evaluator.last().events) s += (s.empty() ? "" : " ") + e.function;
    return s;
  }

  AnimatorEvaluator evaluator;
};

TEST_F(AnimatorEvaluatorTest, StartsInTheDefaultStateAndLoops) {
  EXPECT_EQ(evaluator.currentStateName(), "idle");
  float expected[] = {0.25f, 0.5f, 0.75f, 0.0f, 0.25f};
  for (float e : expected) {
    evaluator.step(0.25f);
    EXPECT_NEAR(x(), e, 1e-5f);
  }
  EXPECT_NEAR(evaluator.normalizedTime(), 1.25, 1e-9);
}

TEST_F(AnimatorEvaluatorTest, AClipThatDoesNotLoopHoldsItsEndAndFiresItsEndOnce) {
  ASSERT_TRUE(evaluator.play("damage"));
  const char* scaleX[] = {"1.5", "2", "2", "2"};
  for (const char* s : scaleX) {
    evaluator.step(0.25f);
    ASSERT_EQ(evaluator.last().pose.size(), 1u);
    EXPECT_EQ(evaluator.last().pose[0].path, "Body");
    EXPECT_NEAR(evaluator.last().pose[0].scale->x, std::stof(s), 1e-5f);
  }
  EXPECT_EQ(evaluator.currentStateName(), "damage");  // no way out: it stays on its last pose

  evaluator.setFloat("speed", 1);  // keeps "swim" from going on to "idle"
  ASSERT_TRUE(evaluator.play("start"));
  std::string seen;
  for (int i = 0; i < 3; ++i) seen += "[" + events() + "]", evaluator.step(0.5f);
  seen += "[" + events() + "]";
  // Begin on the first step, End when the end is reached; the exit-time transition follows.
  EXPECT_EQ(seen, "[][Begin][End][]");
  EXPECT_EQ(evaluator.currentStateName(), "swim");
}

TEST_F(AnimatorEvaluatorTest, EventsFireOncePerPassAcrossLoopWraps) {
  struct Case {
    float dt;
    int steps;
    const char* expected;  // events per step, joined with |
  } cases[] = {
      {0.35f, 7, "Zero|Half|Wrap Zero||Half|Wrap Zero|"},
      // Landing exactly on event times fires each event on exactly one step.
      {0.5f, 4, "Zero|Half Wrap|Zero|Half Wrap"},
      // One step over several passes fires every pass, in time order.
      {2.25f, 1, "Zero Half Wrap Zero Half Wrap Zero"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dt);
    evaluator.play("loop");
    std::string seen;
    for (int i = 0; i < c.steps; ++i) {
      evaluator.step(c.dt);
      seen += (i ? "|" : "") + events();
    }
    EXPECT_EQ(seen, c.expected);
  }
  evaluator.play("loop");
  evaluator.step(0.6f);
  ASSERT_EQ(evaluator.last().events.size(), 2u);
  EXPECT_EQ(std::get<std::string>(evaluator.last().events[1].argument), "h");
}

TEST_F(AnimatorEvaluatorTest, BoolParametersDriveTransitionsBothWays) {
  evaluator.step(0.5f);
  EXPECT_TRUE(evaluator.setBool("dive", true));
  evaluator.step(0.1f);
  EXPECT_EQ(evaluator.currentStateName(), "dive");
  EXPECT_NEAR(x(), 0.0f, 1e-6f);  // the new state's first frame
  evaluator.step(1.0f);
  EXPECT_NEAR(x(), 0.5f, 1e-5f);
  evaluator.step(1.0f);
  EXPECT_EQ(evaluator.currentStateName(), "dive");  // stays while the bool holds
  evaluator.setBool("dive", false);
  evaluator.step(0.1f);
  EXPECT_EQ(evaluator.currentStateName(), "idle");
}

TEST_F(AnimatorEvaluatorTest, TriggersAreConsumedByTheTransitionThatTestsThem) {
  EXPECT_TRUE(evaluator.setTrigger("jump"));
  EXPECT_TRUE(evaluator.setTrigger("hit"));
  evaluator.step(0.1f);
  // Any-state transitions are checked first; "jump" is not tested by that one and stays set.
  EXPECT_EQ(evaluator.currentStateName(), "damage");
  EXPECT_EQ(evaluator.getBool("hit"), false);
  EXPECT_EQ(evaluator.getBool("jump"), true);
  evaluator.play("idle");
  evaluator.step(0.1f);
  EXPECT_EQ(evaluator.currentStateName(), "start");
  EXPECT_EQ(evaluator.getBool("jump"), false);

  // A set trigger does not retake an any-state transition into the current state.
  evaluator.play("damage");
  evaluator.setTrigger("hit");
  evaluator.step(0.25f);
  EXPECT_NEAR(evaluator.stateTime(), 0.25, 1e-6);
  EXPECT_EQ(evaluator.getBool("hit"), true);
  evaluator.resetTrigger("hit");
  EXPECT_EQ(evaluator.getBool("hit"), false);
}

TEST_F(AnimatorEvaluatorTest, LoopingExitTimeWaitsForThePointInTheCycle) {
  evaluator.setFloat("speed", 1);
  evaluator.play("swim");  // state speed 2: one pass per 0.5 s
  evaluator.step(0.2f);    // 0.4 of a pass
  evaluator.setFloat("speed", 0);
  evaluator.step(0.1f);  // 0.6: before the exit point
  EXPECT_EQ(evaluator.currentStateName(), "swim");
  evaluator.step(0.1f);  // 0.8: passes 0.75
  EXPECT_EQ(evaluator.currentStateName(), "idle");

  // Condition true only after the point: wait for the next pass.
  evaluator.setFloat("speed", 1);
  evaluator.play("swim");
  evaluator.step(0.4f);  // 0.8
  evaluator.setFloat("speed", 0);
  evaluator.step(0.2f);  // 1.2
  EXPECT_EQ(evaluator.currentStateName(), "swim");
  EXPECT_NEAR(x(), 0.2f, 1e-5f);
  evaluator.step(0.2f);  // 1.6
  EXPECT_EQ(evaluator.currentStateName(), "swim");
  evaluator.step(0.1f);  // 1.8
  EXPECT_EQ(evaluator.currentStateName(), "idle");
}

TEST_F(AnimatorEvaluatorTest, SpeedZeroFreezesPoseTimeEventsAndTransitions) {
  evaluator.play("loop");
  evaluator.step(0.25f);
  evaluator.setSpeed(0);
  evaluator.setBool("dive", true);
  for (int i = 0; i < 5; ++i) {
    evaluator.step(0.3f);
    EXPECT_EQ(events(), "");
  }
  evaluator.play("idle");
  evaluator.step(0.5f);
  EXPECT_EQ(evaluator.currentStateName(), "idle");
  EXPECT_EQ(evaluator.stateTime(), 0.0);
  EXPECT_NEAR(x(), 0.0f, 1e-6f);  // a play while frozen shows the new state's first frame

  evaluator.setSpeed(1);
  evaluator.step(0.1f);
  EXPECT_EQ(evaluator.currentStateName(), "dive");
  EXPECT_THROW(evaluator.setSpeed(-1), ArgumentOutOfRangeError);
  EXPECT_FLOAT_EQ(evaluator.speed(), 1.0f);
}

TEST_F(AnimatorEvaluatorTest, PlayRestartsFromTheBeginningAndRefiresStartEvents) {
  evaluator.play("loop");
  evaluator.step(0.1f);
  EXPECT_EQ(events(), "Zero");
  evaluator.step(0.2f);
  EXPECT_EQ(events(), "");
  evaluator.play("loop");
  EXPECT_EQ(evaluator.stateTime(), 0.0);
  evaluator.step(0.1f);
  EXPECT_EQ(events(), "Zero");

  EXPECT_FALSE(evaluator.play("nonexistent"));
  EXPECT_EQ(evaluator.currentStateName(), "loop");
  EXPECT_NEAR(evaluator.stateTime(), 0.1, 1e-6);
}

TEST_F(AnimatorEvaluatorTest, ParametersRejectUnknownNamesAndWrongTypes) {
  EXPECT_FALSE(evaluator.setBool("nope", true));
  EXPECT_FALSE(evaluator.setFloat("dive", 1));
  EXPECT_FALSE(evaluator.setTrigger("dive"));
  EXPECT_FALSE(evaluator.setBool("hit", true));
  EXPECT_FALSE(evaluator.setFloat("speed", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(evaluator.getFloat("dive"));
  EXPECT_EQ(evaluator.getBool("dive"), false);
  EXPECT_EQ(evaluator.currentStateName(), "idle");
}

TEST(AnimatorEvaluator, WithoutAControllerStepsToNothing) {
  AnimatorEvaluator e;
  EXPECT_TRUE(e.step(1).pose.empty());
  EXPECT_FALSE(e.play("idle"));
  EXPECT_FALSE(e.setBool("dive", true));
  EXPECT_EQ(e.currentState(), -1);
}

}  // namespace
}  // namespace pelmora::engine
