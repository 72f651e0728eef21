#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace pelmora {

namespace engine {

void AnimationSystem::add(Animator& animator) { members_.add(animator); }

void AnimationSystem::remove(Animator& animator) {
  if (!members_.remove(animator)) return;
  // Closing the gap at once would cost a walk of every member per removal, and whole stages of
  // animators leave together; the pass skips gaps, and they are closed once they pile up.
  if (!iterating_ && members_.gapsPiledUp()) members_.compact();
}

void AnimationSystem::onAnimate(World& world) {
  const float dt = world.time().deltaTime();
  struct Pass {
    AnimationSystem& s;
    explicit Pass(AnimationSystem& system) : s(system) { s.iterating_ = true; }
    ~Pass() {
      s.iterating_ = false;
      s.members_.compact();
    }
  } pass(*this);
  // Handlers of animation events may add or remove members; indices stay valid meanwhile.
  const std::size_t n = members_.items().size();
  for (std::size_t i = 0; i < n; ++i)
    if (Animator* a = members_.items()[i]) a->animate(dt);
}

}  // namespace engine

}  // namespace pelmora
