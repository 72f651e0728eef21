// Demo control for a character: steps its Animator through a list of named states on request
// (next, previous, replay) and pauses it; meant for buttons in a demonstration scene.
#pragma once

#include <string>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace pelmora {

/// A demo control that steps a character's Animator through a list of named states, for buttons in
/// a demonstration scene.
class setAnimationInCharacterSystem final : public engine::Component {
 public:
  /// Names of the Animator's states, in the order they are stepped through.
  std::vector<std::string> animationNameList;
  /// The character's Animator.
  engine::Ref<engine::Animator> mainAnimator;
  /// Position in animationNameList of the state shown.
  int currentAnimationIndex = 0;

  /// The next name (after the last comes the first), played.
  void setNextAnimation();
  /// The previous name (before the first comes the last), played.
  void setPreviousAnimation();
  /// Plays the current name at normal speed. Throws ArgumentOutOfRangeError when the index is
  /// not within the list and MissingReferenceError without an Animator.
  void playCurrentAnimation();
  /// Freezes the pose until the next play.
  void pauseAnimations();

 private:
  engine::Animator& animatorOrThrow() const;
};

}  // namespace pelmora
