// Stepping a character's Animator through named states: wrap-around both ways, pause and resume,
// calls by name from scene bindings, and set-up errors.
#include "tools/setAnimationInCharacterSystem.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/AnimatorController.h"
#include "engine/base/Errors.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace {

using namespace engine;

// Drives a character's Animator by moving an index through a list of state names. The fixture puts
// the control and the Animator on one object and gives the controller three looping states with
// the same names, in the same order, as the control's list. Tests write the public index directly
// or let the step methods move it, let world frames advance time, then read the outcome from the
// Animator.
class CharacterSystem : public ::testing::Test {
 protected:
  World world;
  SceneObject& hero = world.createObject("Hero");
  Animator& animator = hero.addComponent<Animator>();
  setAnimationInCharacterSystem& control = hero.addComponent<setAnimationInCharacterSystem>();

  void SetUp() override {
    animator.setController(std::make_shared<const AnimatorController>(AnimatorController::parse(
        R"({"states": [{"name": "idle", "clip": {"length": 1, "loop": true}},
                       {"name": "run", "clip": {"length": 1, "loop": true}},
                       {"name": "jump", "clip": {"length": 1, "loop": true}}]})",
        "test")));
    control.animationNameList = {"idle", "run", "jump"};
    control.mainAnimator = animator;
  }
};

TEST_F(CharacterSystem, NextAndPreviousWrapAroundAndPlay) {
  // Starting at the last index crosses both ends of the list: 2 steps on to 0, and 0 steps back to
  // 2.
  control.currentAnimationIndex = 2;
  control.setNextAnimation();
  EXPECT_EQ(control.currentAnimationIndex, 0);
  EXPECT_EQ(animator.currentStateName(), "idle");
  control.setPreviousAnimation();
  EXPECT_EQ(control.currentAnimationIndex, 2);
  EXPECT_EQ(animator.currentStateName(), "jump");
  control.callMethod("setPreviousAnimation");  // as a button in the scene calls it
  EXPECT_EQ(animator.currentStateName(), "run");

  // Playing again starts the state over.
  world.step(0.25);
  // The world step before this puts the state's time above 0; otherwise the check for 0 would pass
  // without a restart.
  control.callMethod("playCurrentAnimation");
  EXPECT_DOUBLE_EQ(animator.stateTime(), 0);
}

TEST_F(CharacterSystem, PauseFreezesAndTheNextStateResumesAtNormalSpeed) {
  control.playCurrentAnimation();
  world.step(0.25);
  control.pauseAnimations();
  world.step(0.25);
  EXPECT_FLOAT_EQ(animator.speed(), 0);
  // Idle had played 0.25 s before the pause, and the paused step of another 0.25 s adds nothing.
  EXPECT_DOUBLE_EQ(animator.stateTime(), 0.25);
  control.setNextAnimation();
  world.step(0.25);
  EXPECT_EQ(animator.currentStateName(), "run");
  EXPECT_FLOAT_EQ(animator.speed(), 1);
  // Only the step since run began counts; time carried over from idle would make this 0.5.
  EXPECT_DOUBLE_EQ(animator.stateTime(), 0.25);
}

TEST_F(CharacterSystem, AnIndexOutsideTheListOrAMissingAnimatorIsASetUpError) {
  control.currentAnimationIndex = 3;
  EXPECT_THROW(control.playCurrentAnimation(), ArgumentOutOfRangeError);
  control.currentAnimationIndex = -1;
  EXPECT_THROW(control.playCurrentAnimation(), ArgumentOutOfRangeError);
  control.animationNameList.clear();
  // With an empty list even index 0 is out of range, so stepping either way has to fail.
  control.currentAnimationIndex = 0;
  EXPECT_THROW(control.setNextAnimation(), ArgumentOutOfRangeError);
  EXPECT_THROW(control.setPreviousAnimation(), ArgumentOutOfRangeError);
  EXPECT_EQ(animator.currentStateName(), "idle");  // still the default state

  control.animationNameList = {"idle"};
  // Set again because the failed steps may have moved the index. With a valid index, the missing
  // animator is the one cause of the errors below.
  control.currentAnimationIndex = 0;
  control.mainAnimator = nullptr;
  EXPECT_THROW(control.playCurrentAnimation(), MissingReferenceError);
  EXPECT_THROW(control.pauseAnimations(), MissingReferenceError);
}

}  // namespace
