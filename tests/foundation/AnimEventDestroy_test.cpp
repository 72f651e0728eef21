// An animation event reaches AnimEventDestroy by name and removes its object at the frame's end.
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorController.h"
#include "engine/core/World.h"
#include "foundation/LifetimeComponents.h"

using namespace pelmora;

using namespace engine;

// Runs a one-second clip whose event at 0.4 names OnDestroyEvent, and watches through a Ref
// whether the object carrying both Animator and AnimEventDestroy still exists.
TEST(AnimEventDestroy, AnAnimationEventDestroysTheObject) {
  World world;
  auto controller = std::make_shared<AnimatorController>(AnimatorController::parse(
      R"({"states": [{"name": "burst", "clip": {"length": 1, "events": [{"time": 0.4, "function": "OnDestroyEvent"}]}}]})",
      "burst"));
  SceneObject& fx = world.createObject("Burst");
  fx.addComponent<AnimEventDestroy>();
  fx.addComponent<Animator>().setController(controller);
  Ref<SceneObject> ref(fx);
  world.step(0.25);
  EXPECT_TRUE(ref);
  // The first step reached 0.25, short of the event; this one reaches 0.5 and passes 0.4, so the
  // Ref is empty once the step returns.
  world.step(0.25);
  EXPECT_FALSE(ref);
}
