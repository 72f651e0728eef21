// Stepping a character through its animation states, and the scene-file registration.
#include "tools/setAnimationInCharacterSystem.h"

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"

namespace pelmora {

using namespace engine;

// The index moves before the check in playCurrentAnimation, so it stays moved when that call
// throws.
void setAnimationInCharacterSystem::setNextAnimation() {
  ++currentAnimationIndex;
  // With three names, 2 goes to 3 and wraps to 0. An empty list also gives 0, which
  // playCurrentAnimation then rejects.
  if (currentAnimationIndex >= static_cast<int>(animationNameList.size())) currentAnimationIndex = 0;
  playCurrentAnimation();
}

void setAnimationInCharacterSystem::setPreviousAnimation() {
  --currentAnimationIndex;
  // With three names, 0 goes to -1 and wraps to 2. An empty list gives -1, which is rejected as
  // well.
  if (currentAnimationIndex < 0) currentAnimationIndex = static_cast<int>(animationNameList.size()) - 1;
  playCurrentAnimation();
}

void setAnimationInCharacterSystem::playCurrentAnimation() {
  const int count = static_cast<int>(animationNameList.size());
  // The index is a public, registered field, so it can hold a value the stepping methods never
  // produced.
  if (currentAnimationIndex < 0 || currentAnimationIndex >= count)
    throw ArgumentOutOfRangeError("currentAnimationIndex " + std::to_string(currentAnimationIndex) +
                                  " is outside animationNameList (" + std::to_string(count) + " names).");
  Animator& animator = animatorOrThrow();
  // Undoes pauseAnimations, whose speed of 0 would otherwise hold the new state still.
  animator.setSpeed(1);
  animator.play(animationNameList[static_cast<std::size_t>(currentAnimationIndex)]);
}

// Leaves the index alone, so playCurrentAnimation afterwards plays the same name.
void setAnimationInCharacterSystem::pauseAnimations() { animatorOrThrow().setSpeed(0); }

Animator& setAnimationInCharacterSystem::animatorOrThrow() const {
  if (!mainAnimator) throw MissingReferenceError("mainAnimator is missing.");
  return *mainAnimator;
}

PELMORA_COMPONENT(setAnimationInCharacterSystem, "setAnimationInCharacterSystem") {
  t.field("animationNameList", &setAnimationInCharacterSystem::animationNameList);
  t.field("mainAnimator", &setAnimationInCharacterSystem::mainAnimator);
  t.field("currentAnimationIndex", &setAnimationInCharacterSystem::currentAnimationIndex);
  t.method("setNextAnimation", &setAnimationInCharacterSystem::setNextAnimation);
  t.method("setPreviousAnimation", &setAnimationInCharacterSystem::setPreviousAnimation);
  t.method("playCurrentAnimation", &setAnimationInCharacterSystem::playCurrentAnimation);
  t.method("pauseAnimations", &setAnimationInCharacterSystem::pauseAnimations);
}

}  // namespace pelmora
