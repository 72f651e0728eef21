#include "engine/anim/AnimationSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace engine {

void AnimationSystem::add(Animator& animator) {
  if (animator.slot_ != Animator::kNoSlot) return;
  animator.slot_ = members_.size();
  members_.push_back(&animator);
}

void AnimationSystem::remove(Animator& animator) {
  std::size_t slot = animator.slot_;
  if (slot == Animator::kNoSlot || slot >= members_.size() || members_[slot] != &animator) return;
  animator.slot_ = Animator::kNoSlot;
  members_[slot] = nullptr;
  ++holes_;
  // Closing the gap at once would cost a walk of every member per removal, and whole stages of
  // animators leave together; the pass skips gaps, and they are closed once they pile up.
  if (!iterating_ && holes_ > 32 && holes_ * 2 > members_.size()) compact();
}

void AnimationSystem::compact() {
  if (holes_ == 0) return;
  std::size_t out = 0;
  for (Animator* a : members_) {
    if (!a) continue;
    a->slot_ = out;
    members_[out++] = a;
  }
  members_.resize(out);
  holes_ = 0;
}

void AnimationSystem::onAnimate(World& world) {
  const float dt = world.time().deltaTime();
  struct Pass {
    AnimationSystem& s;
    explicit Pass(AnimationSystem& system) : s(system) { s.iterating_ = true; }
    ~Pass() {
      s.iterating_ = false;
      s.compact();
    }
  } pass(*this);
  // Handlers of animation events may add or remove members; indices stay valid meanwhile.
  const std::size_t n = members_.size();
  for (std::size_t i = 0; i < n; ++i)
    if (Animator* a = members_[i]) a->animate(dt);
}

}  // namespace engine
