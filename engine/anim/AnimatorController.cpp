/*
 * Builds and reads animator controllers: parameters, clips, states and the transitions between
 * them, which refer to one another by index. The add methods check names, ranges and indices
 * before storing, so what a state or transition refers to has to be added first. The JSON reader
 * keeps to that order, with parameters, then states and their clips, then transitions, and
 * resolves names to indices as it goes. It stores through the same add methods and turns their
 * errors into ones that point at the JSON node concerned.
 */
#include "engine/anim/AnimatorController.h"

#include <cmath>
#include <map>

#include "engine/anim/AnimJson.h"
#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {

// Gives the word used in the JSON format, for error messages.
const char* typeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached just when the value is none of the enumerators.
  return "?";
}

/// Why `mode` cannot test a parameter of `type`, or nullptr when it can.
const char* conditionMismatch(AnimatorConditionMode mode, AnimatorParameterType type) {
  using M = AnimatorConditionMode;
  using T = AnimatorParameterType;
  // "equals" is refused for floats, "greater" and "less" for bools and triggers. Both
  // readCondition and checkTransition ask here, so JSON and code follow one table.
  switch (mode) {
    case M::Equals:
      return type == T::Bool || type == T::Int ? nullptr : "\"equals\" needs a bool or int parameter";
    case M::Greater:
    case M::Less:
      return type == T::Float || type == T::Int ? nullptr
                                                : "\"greater\" and \"less\" need a float or int parameter";
    case M::Set:
      return type == T::Trigger || type == T::Bool
                 ? nullptr
                 : "a condition on a float or int parameter needs \"equals\", \"greater\" or \"less\"";
  }
  return "unknown condition";
}

}  // namespace

// Returns the index that conditions use to refer to the parameter. Names must be unique because
// findParameter stops at the first match.
int AnimatorController::addParameter(AnimatorParameter parameter) {
  if (parameter.name.empty()) throw ArgumentError("animator parameter needs a name");
  if (findParameter(parameter.name) >= 0) {
    throw ArgumentError("animator parameter '" + parameter.name + "' is declared twice");
  }
  // Tested for every type; a parameter that is not a float passes as long as its unused
  // defaultFloat is finite.
  if (!std::isfinite(parameter.defaultFloat)) {
    throw ArgumentError("animator parameter '" + parameter.name + "': default must be finite");
  }
  parameters_.push_back(std::move(parameter));
  return static_cast<int>(parameters_.size()) - 1;
}

// Clips are referred to by the returned index, so two of them may have the same name.
int AnimatorController::addClip(AnimationClip clip) {
  clips_.push_back(std::move(clip));
  return static_cast<int>(clips_.size()) - 1;
}

int AnimatorController::addState(std::string name, int clip, float speed) {
  if (name.empty()) throw ArgumentError("animator state needs a name");
  if (findState(name) >= 0) throw ArgumentError("animator state '" + name + "' is declared twice");
  // A clip of -1 means the state has none. With two clips added, -1, 0 and 1 are accepted and 2
  // throws.
  if (clip < -1 || clip >= static_cast<int>(clips_.size())) {
    throw ArgumentError("animator state '" + name + "': no clip " + std::to_string(clip));
  }
  if (!std::isfinite(speed) || speed < 0) {
    throw ArgumentError("animator state '" + name + "': speed must be 0 or more");
  }
  states_.push_back({std::move(name), clip, speed, {}});
  // The first state added becomes the default and remains so until setDefaultState picks another.
  if (defaultState_ < 0) defaultState_ = 0;
  return static_cast<int>(states_.size()) - 1;
}

// Shared by both ways of adding a transition. Destination and parameters are checked against what
// exists now, so they have to be added before the transition.
void AnimatorController::checkTransition(const AnimatorTransition& t) const {
  if (t.destination < 0 || t.destination >= static_cast<int>(states_.size())) {
    throw ArgumentError("animator transition: no state " + std::to_string(t.destination));
  }
  const std::string& to = states_[t.destination].name;
  // Without either there would be nothing to say when the transition is due.
  if (t.conditions.empty() && !t.exitTime) {
    throw ArgumentError("animator transition to '" + to + "' needs conditions or an exit time");
  }
  // There is no upper limit: an exit time of 2.5 is accepted.
  if (t.exitTime && (!std::isfinite(*t.exitTime) || *t.exitTime < 0)) {
    throw ArgumentError("animator transition to '" + to + "': exit time must be 0 or more");
  }
  for (const AnimatorCondition& c : t.conditions) {
    if (c.parameter < 0 || c.parameter >= static_cast<int>(parameters_.size())) {
      throw ArgumentError("animator transition to '" + to + "': no parameter " + std::to_string(c.parameter));
    }
    if (const char* why = conditionMismatch(c.mode, parameters_[c.parameter].type)) {
      throw ArgumentError("animator transition to '" + to + "', parameter '" + parameters_[c.parameter].name +
                          "': " + why);
    }
  }
}

void AnimatorController::addTransition(int fromState, AnimatorTransition transition) {
  if (fromState < 0 || fromState >= static_cast<int>(states_.size())) {
    throw ArgumentError("animator transition: no state " + std::to_string(fromState));
  }
  // Checked before the move, so a rejected transition leaves the controller as it was.
  checkTransition(transition);
  states_[fromState].transitions.push_back(std::move(transition));
}

void AnimatorController::addAnyStateTransition(AnimatorTransition transition) {
  checkTransition(transition);
  anyState_.push_back(std::move(transition));
}

void AnimatorController::setDefaultState(int state) {
  if (state < 0 || state >= static_cast<int>(states_.size())) {
    throw ArgumentError("animator default state: no state " + std::to_string(state));
  }
  defaultState_ = state;
}

// Compares names exactly, in the order the states were added; -1 means not found, which addState
// uses to detect duplicates.
int AnimatorController::findState(std::string_view name) const {
  for (std::size_t i = 0; i < states_.size(); ++i) {
    if (states_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

int AnimatorController::findParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i) {
    if (parameters_[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

// Gives nullptr both for an index outside the states and for a state without a clip, so callers
// have one case to handle. The pointer leads into clips_ and must not outlive the controller.
const AnimationClip* AnimatorController::clipOf(int state) const {
  if (state < 0 || state >= static_cast<int>(states_.size())) return nullptr;
  int clip = states_[state].clip;
  return clip >= 0 ? &clips_[clip] : nullptr;
}

// ---- reading the asset format ------------------------------------------------------------

namespace {

using anim_json::Node;

/// Runs a builder call or a clip load, turning its error into one at `at`.
template <typename Fn>
auto atNode(const Node& at, Fn&& fn) {
  // A value is returned just on success, so this depends on at.fail not returning. Catching the
  // base Error also covers failures inside a loaded clip, whose text is then reported at the node
  // that asked for it.
  try {
    return fn();
  } catch (const Error& e) {
    at.fail(e.what());
  }
}

AnimatorParameter readParameter(const Node& p) {
  p.allowOnly({"name", "type", "default"});
  AnimatorParameter out;
  out.name = p.at("name").string();
  Node type = p.at("type");
  std::string t = type.string();
  auto def = p.find("default");
  // Each type reads its default into its own field, with the matching JSON type; the other fields
  // keep their initial values.
  if (t == "float") {
    out.type = AnimatorParameterType::Float;
    if (def) out.defaultFloat = def->number();
  } else if (t == "int") {
    out.type = AnimatorParameterType::Int;
    if (def) out.defaultInt = def->integer();
  } else if (t == "bool") {
    out.type = AnimatorParameterType::Bool;
    if (def) out.defaultBool = def->boolean();
  } else if (t == "trigger") {
    out.type = AnimatorParameterType::Trigger;
    // Any "default" on a trigger is refused, even false.
    if (def) def->fail("a trigger has no default; it starts unset");
  } else {
    // Reported at the "type" value and not at the whole parameter.
    type.fail("unknown parameter type \"" + t + "\" (expected float, int, bool or trigger)");
  }
  return out;
}

// The controller must already hold its parameters, because the name is resolved to an index and
// the type decides how the value is read.
AnimatorCondition readCondition(const Node& c, const AnimatorController& controller) {
  c.allowOnly({"param", "equals", "greater", "less"});
  Node param = c.at("param");
  std::string name = param.string();
  AnimatorCondition out;
  out.parameter = controller.findParameter(name);
  if (out.parameter < 0) param.fail("no parameter named \"" + name + "\"");
  AnimatorParameterType type = controller.parameters()[out.parameter].type;
  auto equals = c.find("equals");
  auto greater = c.find("greater");
  auto less = c.find("less");
  // Counts the comparisons given: "greater" with "less" makes 2 and fails. A range therefore takes
  // two conditions, while none at all is left for conditionMismatch to judge.
  if ((equals ? 1 : 0) + (greater ? 1 : 0) + (less ? 1 : 0) > 1) {
    c.fail("a condition takes one of \"equals\", \"greater\", \"less\"");
  }
  // For a float or trigger parameter nothing is read here, and the mismatch test below rejects the
  // condition.
  if (equals) {
    out.mode = AnimatorConditionMode::Equals;
    if (type == AnimatorParameterType::Bool) out.flag = equals->boolean();
    // Int values share the float threshold with "greater" and "less".
    if (type == AnimatorParameterType::Int) out.threshold = static_cast<float>(equals->integer());
  } else if (greater || less) {
    out.mode = greater ? AnimatorConditionMode::Greater : AnimatorConditionMode::Less;
    out.threshold = (greater ? *greater : *less).number();
  }
  // checkTransition would find the same fault later, but here the message can point at the
  // condition itself and name the parameter's type. A "greater" on a bool parameter ends here.
  if (const char* why = conditionMismatch(out.mode, type)) {
    c.fail(std::string(why) + " (\"" + name + "\" is a " + typeName(type) + ")");
  }
  return out;
}

AnimatorTransition readTransition(const Node& t, const AnimatorController& controller) {
  t.allowOnly({"to", "conditions", "exitTime"});
  AnimatorTransition out;
  Node to = t.at("to");
  std::string name = to.string();
  // Looks among the states already added, which is why parse adds them all before it reads a
  // transition.
  out.destination = controller.findState(name);
  if (out.destination < 0) to.fail("no state named \"" + name + "\"");
  if (auto conditions = t.find("conditions")) {
    for (std::size_t i = 0; i < conditions->size(); ++i) {
      out.conditions.push_back(readCondition((*conditions)[i], controller));
    }
  }
  if (auto exit = t.find("exitTime")) {
    out.exitTime = exit->number();
    if (*out.exitTime < 0) exit->fail("exit time must be 0 or more");
  }
  // An empty "conditions" array counts as none, so it needs an exit time beside it.
  if (out.conditions.empty() && !out.exitTime) t.fail("a transition needs \"conditions\" or \"exitTime\"");
  return out;
}

}  // namespace

// `loadClip` turns a clip path into the clip's JSON text. The controller is built in a local, so
// an error partway leaves the caller with no half-filled result.
AnimatorController AnimatorController::parse(std::string_view json, std::string_view source,
                                             const ClipLoader& loadClip) {
  const anim_json::Document doc(json, source);
  Node root = doc.root();
  root.allowOnly({"parameters", "defaultState", "states", "anyState"});
  AnimatorController c;

  if (auto params = root.find("parameters")) {
    for (std::size_t i = 0; i < params->size(); ++i) {
      Node p = (*params)[i];
      AnimatorParameter parameter = readParameter(p);
      atNode(p, [&] { return c.addParameter(std::move(parameter)); });
    }
  }

  // States first, transitions second, so a transition may name a state declared after it.
  Node states = root.at("states");
  if (states.size() == 0) states.fail("a controller needs at least one state");
  // States that name the same path share one clip: if two of them use "fish/swim", it is loaded
  // once and both get the same index. Inline clips are stored separately for each state.
  std::map<std::string, int, std::less<>> clipByPath;
  for (std::size_t i = 0; i < states.size(); ++i) {
    Node s = states[i];
    s.allowOnly({"name", "clip", "speed", "transitions"});
    std::string name = s.at("name").string();
    int clip = -1;
    if (auto clipNode = s.find("clip")) {
      if (clipNode->isString()) {
        std::string path = clipNode->string();
        auto known = clipByPath.find(path);
        if (known != clipByPath.end()) {
          clip = known->second;
        } else {
          // Tested just when a path has to be loaded, so a controller whose clips are all inline
          // can be read without a loader.
          if (!loadClip) clipNode->fail("clip \"" + path + "\" given by path, but no asset loader was given");
          // Loading, parsing and adding run inside one atNode call, so a failure in any of them is
          // reported at the "clip" value.
          clip = atNode(*clipNode, [&] { return c.addClip(AnimationClip::parse(loadClip(path), path)); });
          clipByPath.emplace(path, clip);
        }
      } else if (clipNode->isObject()) {
        // No atNode here: readClip works on nodes of this same document and reports bad tracks and
        // events at their own places. The state's name serves as the default clip name.
        clip = c.addClip(anim_json::readClip(*clipNode, name));
      } else {
        clipNode->fail("expected a clip asset path or a clip object");
      }
    }
    float speed = 1;
    if (auto sp = s.find("speed")) {
      speed = sp->number();
      if (speed < 0) sp->fail("speed must be 0 or more");
    }
    // The name is moved away here, after its last use as a default clip name. A state without
    // "clip" passes -1.
    atNode(s, [&] { return c.addState(std::move(name), clip, speed); });
  }
  // The first loop added one state per node in the same order, so node i is state i. The third
  // entry's transitions go to state 2.
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (auto transitions = states[i].find("transitions")) {
      for (std::size_t j = 0; j < transitions->size(); ++j) {
        Node t = (*transitions)[j];
        AnimatorTransition transition = readTransition(t, c);
        atNode(t, [&] { c.addTransition(static_cast<int>(i), std::move(transition)); });
      }
    }
  }
  // These transitions have no source state, but their destinations and conditions are resolved in
  // the same way.
  if (auto any = root.find("anyState")) {
    for (std::size_t j = 0; j < any->size(); ++j) {
      Node t = (*any)[j];
      AnimatorTransition transition = readTransition(t, c);
      atNode(t, [&] { c.addAnyStateTransition(std::move(transition)); });
    }
  }
  // Read last, when all states can be found by name. If it is absent, the first state stays the
  // default, as set by addState.
  if (auto def = root.find("defaultState")) {
    std::string name = def->string();
    int state = c.findState(name);
    if (state < 0) def->fail("no state named \"" + name + "\"");
    c.setDefaultState(state);
  }
  return c;
}

}  // namespace engine

}  // namespace pelmora
