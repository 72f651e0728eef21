/*
 * Runs a state machine over a shared, read-only controller, keeping the current state, its clock
 * and the parameter values per instance. Setters only write values_; transitions react on the next
 * step() with an effective time above 0. That step advances the clock and collects events, tests
 * transitions against the new time, then samples whichever state is current. Transitions, play()
 * and the default state all go through enter(), which restarts the clock fields together.
 */
#include "engine/anim/AnimatorEvaluator.h"

#include <cmath>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

AnimatorEvaluator::AnimatorEvaluator(std::shared_ptr<const AnimatorController> controller) {
  setController(std::move(controller));
}

// values_ is rebuilt in the order of the controller's parameters, so one index serves both
// vectors. speed_ carries over to the new controller.
void AnimatorEvaluator::setController(std::shared_ptr<const AnimatorController> controller) {
  controller_ = std::move(controller);
  values_.clear();
  step_.pose.clear();
  step_.events.clear();
  state_ = -1;
  time_ = previousTime_ = 0;
  endReached_ = false;
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters()) {
    Value v;
    // An int shares the float slot, so holds() compares both kinds alike; whole numbers up to
    // 16,777,216 are held exactly.
    v.number = p.type == AnimatorParameterType::Int ? static_cast<float>(p.defaultInt) : p.defaultFloat;
    v.flag = p.type == AnimatorParameterType::Bool && p.defaultBool;
    values_.push_back(v);
  }
  if (controller_->defaultState() >= 0) enter(controller_->defaultState());
}

std::string_view AnimatorEvaluator::currentStateName() const {
  return state_ >= 0 ? std::string_view(controller_->states()[state_].name) : std::string_view();
}

bool AnimatorEvaluator::play(std::string_view state) {
  if (!controller_) return false;
  int index = controller_->findState(state);
  if (index < 0) return false;
  enter(index);
  return true;
}

int AnimatorEvaluator::findParameter(std::string_view name, AnimatorParameterType type) const {
  if (!controller_) return -1;
  int index = controller_->findParameter(name);
  return index >= 0 && controller_->parameters()[index].type == type ? index : -1;
}

bool AnimatorEvaluator::setBool(std::string_view name, bool value) {
  int i = findParameter(name, AnimatorParameterType::Bool);
  if (i < 0) return false;
  values_[i].flag = value;
  return true;
}

bool AnimatorEvaluator::setFloat(std::string_view name, float value) {
  int i = findParameter(name, AnimatorParameterType::Float);
  if (i < 0 || !std::isfinite(value)) return false;
  values_[i].number = value;
  return true;
}

bool AnimatorEvaluator::setInteger(std::string_view name, int value) {
  int i = findParameter(name, AnimatorParameterType::Int);
  if (i < 0) return false;
  values_[i].number = static_cast<float>(value);
  return true;
}

bool AnimatorEvaluator::setTrigger(std::string_view name) {
  int i = findParameter(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  values_[i].flag = true;
  return true;
}

bool AnimatorEvaluator::resetTrigger(std::string_view name) {
  int i = findParameter(name, AnimatorParameterType::Trigger);
  if (i < 0) return false;
  values_[i].flag = false;
  return true;
}

std::optional<bool> AnimatorEvaluator::getBool(std::string_view name) const {
  int i = findParameter(name, AnimatorParameterType::Bool);
  if (i < 0) i = findParameter(name, AnimatorParameterType::Trigger);
  if (i < 0) return std::nullopt;
  return values_[i].flag;
}

std::optional<float> AnimatorEvaluator::getFloat(std::string_view name) const {
  int i = findParameter(name, AnimatorParameterType::Float);
  if (i < 0) return std::nullopt;
  return values_[i].number;
}

std::optional<int> AnimatorEvaluator::getInteger(std::string_view name) const {
  int i = findParameter(name, AnimatorParameterType::Int);
  if (i < 0) return std::nullopt;
  return static_cast<int>(values_[i].number);
}

void AnimatorEvaluator::setSpeed(float speed) {
  if (!std::isfinite(speed) || speed < 0) {
    throw ArgumentOutOfRangeError("animator speed must be 0 or more, got " + std::to_string(speed));
  }
  speed_ = speed;
}

void AnimatorEvaluator::enter(int state) {
  state_ = state;
  time_ = previousTime_ = 0;
  endReached_ = false;
}

double AnimatorEvaluator::normalized(double t) const {
  const AnimationClip* clip = controller_ ? controller_->clipOf(state_) : nullptr;
  double length = clip ? clip->length() : 0.0;
  if (length > 0) return t / length;
  // A state without a clip, or with an empty one, is over as soon as it has been stepped.
  return endReached_ ? 1.0 : 0.0;
}

const AnimationStep& AnimatorEvaluator::step(float dt) {
  step_.events.clear();
  if (state_ < 0) {
    step_.pose.clear();
    return step_;
  }
  // NaN, infinite and negative dt become 0. A trigger set beforehand then stays waiting, but the
  // pose is still sampled, which shows a state just started by play().
  double d = std::isfinite(dt) && dt > 0 ? static_cast<double>(dt) * speed_ : 0.0;
  if (d > 0) {
    advance(d);
    // Any-state transitions win over the state's own. The second list is read only if none was
    // taken, so state_ still names the state that was advanced and one step cannot chain two
    // transitions.
    if (!tryTransitions(controller_->anyStateTransitions(), true)) {
      tryTransitions(controller_->states()[state_].transitions, false);
    }
  }
  samplePose();
  return step_;
}

void AnimatorEvaluator::advance(double d) {
  const AnimatorState& state = controller_->states()[state_];
  const AnimationClip* clip = controller_->clipOf(state_);
  double from = time_;
  previousTime_ = time_;
  time_ += d * state.speed;
  double length = clip ? clip->length() : 0.0;
  if (!clip || !clip->loop() || length <= 0) {
    // Played once, then held at the end; the end's own events fire on the step that reaches it.
    bool reachesEnd = !endReached_ && time_ >= length;
    if (clip) clip->collectEvents(std::min(from, length), std::min(time_, length), reachesEnd, step_.events);
    endReached_ = endReached_ || reachesEnd;
    return;
  }
  endReached_ = time_ >= length;
  if (clip->events().empty()) return;
  double first = std::floor(from / length);
  double last = std::floor(time_ / length);
  // Drops the earliest passes: going from pass 0 to pass 5000, first becomes 4001, which leaves
  // 1000 passes.
  if (last - first >= kMaxLoopsPerStep) first = last - (kMaxLoopsPerStep - 1);
  // Collects in clip-local time. With length 2 and time going from 1.5 to 4.5, pass 0 covers 1.5
  // to 2, pass 1 covers 0 to 2 and pass 2 covers 0 to 0.5; only the first two include the end.
  for (double pass = first; pass <= last; pass += 1) {
    double start = pass * length;
    double to = time_ - start;
    // An event at the very end of a looping clip fires as the loop wraps.
    clip->collectEvents(std::max(from - start, 0.0), std::min(to, length), to >= length, step_.events);
  }
}

bool AnimatorEvaluator::exitTimeMet(float exitTime) const {
  double now = normalized(time_);
  const AnimationClip* clip = controller_->clipOf(state_);
  if (clip && clip->loop() && clip->length() > 0 && exitTime < 1) {
    // Met when this step passed exitTime within some pass of the loop.
    double pass = std::floor(now - exitTime);
    return pass >= 0 && pass + exitTime > normalized(previousTime_);
  }
  return now >= exitTime;
}

bool AnimatorEvaluator::holds(const AnimatorCondition& c) const {
  const Value& v = values_[c.parameter];
  switch (c.mode) {
    case AnimatorConditionMode::Equals:
      return controller_->parameters()[c.parameter].type == AnimatorParameterType::Bool
                 ? v.flag == c.flag
                 : v.number == c.threshold;
    case AnimatorConditionMode::Greater:
      return v.number > c.threshold;
    case AnimatorConditionMode::Less:
      return v.number < c.threshold;
    case AnimatorConditionMode::Set:
      return v.flag;
  }
  return false;
}

bool AnimatorEvaluator::tryTransitions(const std::vector<AnimatorTransition>& transitions,
                                       bool fromAnyState) {
  for (const AnimatorTransition& t : transitions) {
    if (fromAnyState && t.destination == state_) continue;
    if (t.exitTime && !exitTimeMet(*t.exitTime)) continue;
    bool all = true;
    for (const AnimatorCondition& c : t.conditions) all = all && holds(c);
    if (!all) continue;
    // Triggers are cleared only once the exit time and all conditions hold, so a transition still
    // waiting for its exit time does not use up its trigger.
    for (const AnimatorCondition& c : t.conditions) {
      if (controller_->parameters()[c.parameter].type == AnimatorParameterType::Trigger) {
        values_[c.parameter].flag = false;
      }
    }
    enter(t.destination);
    return true;
  }
  return false;
}

void AnimatorEvaluator::samplePose() {
  const AnimationClip* clip = controller_->clipOf(state_);
  if (!clip) {
    step_.pose.clear();
    return;
  }
  double length = clip->length();
  // At exactly length a loop wraps to 0, while other clips stay on their last pose. Narrowing to
  // float comes after the wrap, which keeps precision in a long-running loop.
  double local = clip->loop() && length > 0 ? std::fmod(time_, length) : std::min(time_, length);
  clip->sample(static_cast<float>(local), step_.pose);
}

}  // namespace engine

}  // namespace pelmora
