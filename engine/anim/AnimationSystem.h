// The world's animation pass: every enabled Animator on an active object is a member (it joins in
// onEnable and leaves in onDisable) and is advanced once per frame, in the order the members
// joined, by the frame's scaled deltaTime. Animators enabled during the pass start next frame.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GappedList.h"
#include "engine/core/System.h"

namespace pelmora {

namespace engine {

class AnimationSystem final : public System {
 public:
  void onAnimate(World& world) override;

  void add(Animator& animator);
  void remove(Animator& animator);
  /// Number of member Animators.
  std::size_t size() const { return members_.size(); }

 private:
  GappedList<Animator, &Animator::slot_> members_;  // gaps are closed after a pass or when many
  bool iterating_ = false;
};

}  // namespace engine

}  // namespace pelmora
