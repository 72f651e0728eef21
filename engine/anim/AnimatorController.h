// An animation controller asset: named states that each play a clip, parameters, and the
// transitions between states that the parameters drive. Immutable once built; any number of
// AnimatorEvaluators can run one controller at the same time.
//
// Controller asset JSON:
//   {
//     "parameters": [ { "name": "dive", "type": "bool", "default": false },
//                     { "name": "speed", "type": "float", "default": 0 },   also "int"
//                     { "name": "hit", "type": "trigger" } ],
//     "defaultState": "idle",            optional, defaults to the first state
//     "states": [
//       { "name": "idle",
//         "clip": "Anim/SwimmerIdle",    a clip asset path, or an inline clip object (see
//                                        AnimationClip.h); optional, a state may have no clip
//         "speed": 1,                    optional playback rate, 0 or more
//         "transitions": [
//           { "to": "dive", "conditions": [ { "param": "dive", "equals": true } ] },
//           { "to": "swim", "exitTime": 1 } ] }
//     ],
//     "anyState": [ transitions taken from whichever state is current (never into itself) ]
//   }
// Conditions, all of which must hold: { "param": p, "equals": v } for a bool or int parameter;
// { "param": p, "greater": x } and { "param": p, "less": x } for a float or int parameter;
// { "param": p } for a trigger that is set (a bool that is true). A trigger stays set until a
// transition that tests it is taken.
// "exitTime" is in clip lengths (1 = the end of the clip's first pass). On a looping clip an
// exit time below 1 is met each time the loop passes that point, so "exitTime": 0.9 with a
// condition leaves at the end of a cycle; otherwise it is met from that time on. A transition
// needs conditions, an exit time or both. Anything else is an AssetError naming the file and
// JSON path.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"

namespace pelmora {

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Bool;
  float defaultFloat = 0;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class AnimatorConditionMode {
  Equals,   // bool or int parameter equals the threshold
  Greater,  // float or int parameter above the threshold
  Less,     // float or int parameter below the threshold
  Set,      // trigger set, or bool true
};

struct AnimatorCondition {
  int parameter = -1;  // index into parameters()
  AnimatorConditionMode mode = AnimatorConditionMode::Set;
  float threshold = 0;  // Greater, Less, and Equals on an int
  bool flag = true;     // Equals on a bool
};

struct AnimatorTransition {
  int destination = -1;  // index into states()
  std::vector<AnimatorCondition> conditions;
  std::optional<float> exitTime;  // in clip lengths
};

struct AnimatorState {
  std::string name;
  int clip = -1;  // index into clips(), -1 for none
  float speed = 1;
  std::vector<AnimatorTransition> transitions;
};

class AnimatorController {
 public:
  /// Returns the JSON text of the clip asset at `path`; throws AssetError when it cannot.
  using ClipLoader = std::function<std::string(std::string_view path)>;

  /// Reads a controller asset (format in the header comment). Clip paths are read through
  /// `loadClip`, once per distinct path; without a loader a clip path is an error.
  static AnimatorController parse(std::string_view json, std::string_view source,
                                  const ClipLoader& loadClip = {});

  // Building in code. Each throws ArgumentError naming what is wrong.
  int addParameter(AnimatorParameter parameter);
  int addClip(AnimationClip clip);
  int addState(std::string name, int clip = -1, float speed = 1);
  void addTransition(int fromState, AnimatorTransition transition);
  void addAnyStateTransition(AnimatorTransition transition);
  void setDefaultState(int state);

  const std::vector<AnimatorParameter>& parameters() const { return parameters_; }
  const std::vector<AnimationClip>& clips() const { return clips_; }
  const std::vector<AnimatorState>& states() const { return states_; }
  const std::vector<AnimatorTransition>& anyStateTransitions() const { return anyState_; }
  /// The state a fresh evaluator starts in, -1 while there are no states.
  int defaultState() const { return defaultState_; }

  /// Index of the state or parameter with that name, or -1.
  int findState(std::string_view name) const;
  int findParameter(std::string_view name) const;
  /// The clip a state plays, or nullptr when it has none.
  const AnimationClip* clipOf(int state) const;

 private:
  void checkTransition(const AnimatorTransition& t) const;

  std::vector<AnimatorParameter> parameters_;
  std::vector<AnimationClip> clips_;
  std::vector<AnimatorState> states_;
  std::vector<AnimatorTransition> anyState_;
  int defaultState_ = -1;
};

}  // namespace engine

}  // namespace pelmora
