// The component that plays an animation controller on its scene object: each frame the
// AnimationSystem advances it by the frame time, writes the pose into the object's and its named
// descendants' local transforms, and calls the clip events as registered methods on the
// components of the object. Scene files set "controller" ({"asset": path}) and "speed".
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimatorEvaluator.h"
#include "engine/core/Component.h"
#include "engine/core/GappedList.h"
#include "engine/core/Ref.h"

namespace pelmora {

namespace engine {

class AnimatorControllerAsset;
class AnimationSystem;
class Transform;

class Animator final : public Component {
 public:
  Animator() = default;
  /// Same controller and speed; the copy starts in the default state and binds its own objects.
  Animator(const Animator& other);

  // Controller ----------------------------------------------------------------------------------
  /// Starts over with `controller` (null = none): default state, default parameter values. The
  /// speed is kept.
  void setController(std::shared_ptr<const AnimatorController> controller);
  void setController(const AnimatorControllerAsset* asset);
  /// Loads "<path>.json" through the world's assets; throws AssetError when there is none or it
  /// is malformed, ArgumentError for a path outside the asset folder.
  void setController(std::string_view assetPath);
  const std::shared_ptr<const AnimatorController>& controller() const { return evaluator_.controller(); }

  // Playback ------------------------------------------------------------------------------------
  /// Plays the named state from its start (again, if it is the current one). An unknown state
  /// logs a warning naming it (once per name) and changes nothing.
  void play(std::string_view state);
  /// The current state's name; "" without a controller.
  std::string_view currentStateName() const { return evaluator_.currentStateName(); }
  /// Seconds the current state has played, and the same in clip lengths.
  double stateTime() const { return evaluator_.stateTime(); }
  double normalizedTime() const { return evaluator_.normalizedTime(); }

  /// Playback rate, 1 by default; 0 freezes the pose, events and transitions. Throws
  /// ArgumentOutOfRangeError for a negative or non-finite rate.
  float speed() const { return evaluator_.speed(); }
  void setSpeed(float speed) { evaluator_.setSpeed(speed); }

  // Parameters: a name that is not a parameter of that type logs a warning naming it (once per
  // name) and changes nothing; a getter then returns nothing.
  void setBool(std::string_view name, bool value);
  void setFloat(std::string_view name, float value);
  void setInteger(std::string_view name, int value);
  void setTrigger(std::string_view name);
  void resetTrigger(std::string_view name);
  std::optional<bool> getBool(std::string_view name) const { return evaluator_.getBool(name); }
  std::optional<float> getFloat(std::string_view name) const { return evaluator_.getFloat(name); }
  std::optional<int> getInteger(std::string_view name) const { return evaluator_.getInteger(name); }

  /// Forgets which objects the animated paths lead to; they are looked up again on the next
  /// frame (after moving or renaming animated children). Destroyed targets are found again anyway.
  void rebind() { bindings_.clear(); }

  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AnimationSystem;

  struct Binding {
    std::string path;
    Ref<Transform> target;
  };

  /// One frame: advance, write the pose, then call the events passed. May destroy `this`.
  void animate(float dt);
  void applyPose(const std::vector<PoseValue>& pose);
  /// Sends one event to the object's components; false when none has the method.
  bool sendEvent(const AnimationEvent& event);
  void warnOnce(const std::string& key, const std::string& text);
  void warnUnknownParameter(const char* type, std::string_view name);
  std::string describe() const;

  AnimatorEvaluator evaluator_;
  std::vector<Binding> bindings_;  // one per pose value, matched by path
  std::set<std::string, std::less<>> warned_;
  std::size_t slot_ = kNotInList;  // index in the AnimationSystem's list while a member
};

}  // namespace engine

}  // namespace pelmora
