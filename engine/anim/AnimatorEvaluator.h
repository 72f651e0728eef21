// Runs one AnimatorController: holds the current state, its time and the parameter values, and
// on each step advances time, takes at most one transition and yields the pose and the events
// passed. Pure data: applying the pose and calling the events is the caller's business.
//
// One step(dt), with d = dt * speed() (nothing at all changes while d is 0, so speed 0
// freezes the pose and the state machine):
//   1. the current state's time advances by d * its own speed; events passed on the way are
//      collected, each once per pass, also across a loop wrap; a clip that does not loop holds
//      its last pose (its events at the very end fire once);
//   2. the any-state transitions, then the current state's, are checked in order; the first
//      whose exit time and conditions hold is taken, the triggers it tests are cleared and the
//      new state starts at time 0;
//   3. the pose of the (possibly new) state at its current time is sampled.
#pragma once

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorController.h"

namespace pelmora {

namespace engine {

/// What one step produced; the evaluator reuses the storage on every step.
struct AnimationStep {
  std::vector<PoseValue> pose;
  std::vector<AnimationEvent> events;
};

class AnimatorEvaluator {
 public:
  AnimatorEvaluator() = default;
  explicit AnimatorEvaluator(std::shared_ptr<const AnimatorController> controller);

  /// Starts over with `controller` (may be null): default state, time 0, default parameters.
  void setController(std::shared_ptr<const AnimatorController> controller);
  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

  /// Plays the named state from its start (again, if it is the current one). False, and no
  /// change, when there is no such state.
  bool play(std::string_view state);

  // Parameters. A setter returns false, changing nothing, when there is no parameter of that
  // name and type; a getter then returns nothing. Int parameters accept setInteger only.
  bool setBool(std::string_view name, bool value);
  bool setFloat(std::string_view name, float value);
  bool setInteger(std::string_view name, int value);
  bool setTrigger(std::string_view name);
  bool resetTrigger(std::string_view name);
  std::optional<bool> getBool(std::string_view name) const;  // also reads a trigger
  std::optional<float> getFloat(std::string_view name) const;
  std::optional<int> getInteger(std::string_view name) const;

  /// Playback rate of the whole machine; 0 freezes it. Negative or non-finite values are
  /// rejected with ArgumentOutOfRangeError.
  void setSpeed(float speed);
  float speed() const { return speed_; }

  /// The current state's index in the controller and its name; -1 and "" without a controller.
  int currentState() const { return state_; }
  std::string_view currentStateName() const;
  /// Seconds the current state has played (not wrapped by looping).
  double stateTime() const { return time_; }
  /// stateTime in clip lengths: 2.5 is halfway through a looping clip's third pass.
  double normalizedTime() const { return normalized(time_); }

  /// Advances by `dt` seconds (negative counts as 0) and returns what happened.
  const AnimationStep& step(float dt);
  /// The result of the last step.
  const AnimationStep& last() const { return step_; }

  /// A looping clip passed many times in one step fires its events for at most this many passes.
  static constexpr int kMaxLoopsPerStep = 1000;

 private:
  struct Value {
    float number = 0;   // float and int parameters
    bool flag = false;  // bool and trigger parameters
  };

  int findParameter(std::string_view name, AnimatorParameterType type) const;
  void enter(int state);
  void advance(double d);
  bool exitTimeMet(float exitTime) const;
  bool holds(const AnimatorCondition& c) const;
  bool tryTransitions(const std::vector<AnimatorTransition>& transitions, bool fromAnyState);
  double normalized(double t) const;
  void samplePose();

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Value> values_;
  int state_ = -1;
  double time_ = 0;
  double previousTime_ = 0;  // time_ before the last advance, for exit-time crossings
  bool endReached_ = false;  // a clip that does not loop has played to its end
  float speed_ = 1;
  AnimationStep step_;
};

}  // namespace engine

}  // namespace pelmora
