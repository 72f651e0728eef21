/*
 * Plays an animator controller on a scene object. While enabled, the component is a member of the
 * AnimationSystem, which calls animate once per frame; the evaluator then yields a pose and the
 * events passed. applyPose writes the pose through cached bindings, and sendEvent calls the
 * methods named by the events. Those methods may destroy the animator, so the event code works
 * from copies and weak references. The component registration at the end reads the controller and
 * speed from scene JSON.
 */
#include "engine/anim/Animator.h"

#include <cmath>
#include <type_traits>
#include <variant>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/AnimatorControllerAsset.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace pelmora {

namespace engine {

namespace {

// An event without an argument holds std::monostate, and arg.value then keeps its default.
MethodArg toMethodArg(const AnimationEventArgument& argument) {
  MethodArg arg;
  std::visit(
      [&](const auto& v) {
        using V = std::decay_t<decltype(v)>;
        if constexpr (!std::is_same_v<V, std::monostate>) arg.value = v;
      },
      argument);
  return arg;
}

}  // namespace

// Bindings, past warnings and the list slot are left at their defaults. A copied slot_ would mark
// the new animator as a member of a list it never joined.
Animator::Animator(const Animator& other) : Component(other) {
  evaluator_.setSpeed(other.speed());
  evaluator_.setController(other.controller());
}

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
  evaluator_.setController(std::move(controller));
  // The bindings belong to the old controller's pose. Emptied, they are looked up afresh on the
  // next frame.
  bindings_.clear();
}

void Animator::setController(const AnimatorControllerAsset* asset) {
  setController(asset ? asset->controller() : std::shared_ptr<const AnimatorController>());
}

void Animator::setController(std::string_view assetPath) {
  auto* asset = world().assets().load<AnimatorControllerAsset>(assetPath);
  // Passed on, the null would clear the controller instead of reporting the missing asset.
  if (!asset) throw AssetError("animator controller \"" + std::string(assetPath) + "\" not found");
  setController(asset);
}

// ---- Playback and parameters ------------------------------------------------------------------

std::string Animator::describe() const { return "Animator on '" + objectName() + "'"; }

// insert reports whether the key was new, so each key logs once per animator. Keys start with the
// kind of problem, which keeps a state and a parameter of the same name apart.
void Animator::warnOnce(const std::string& key, const std::string& text) {
  if (warned_.insert(key).second) log::warning(text);
}

void Animator::play(std::string_view state) {
  // Tested before the evaluator is asked, so a missing controller gets one warning of its own
  // however many states are requested.
  if (!controller()) {
    warnOnce("controller", describe() + " has no controller, so it cannot play '" + std::string(state) + "'");
    return;
  }
  if (!evaluator_.play(state))
    warnOnce("state:" + std::string(state), describe() + " has no state named '" + std::string(state) + "'");
}

// The type is part of the key: asking for "Jump" as a bool and later as a trigger gives two
// warnings.
void Animator::warnUnknownParameter(const char* type, std::string_view name) {
  warnOnce(std::string(type) + ":" + std::string(name),
           describe() + " has no " + type + " parameter named '" + std::string(name) + "'");
}

void Animator::setBool(std::string_view name, bool value) {
  if (!evaluator_.setBool(name, value)) warnUnknownParameter("bool", name);
}

void Animator::setFloat(std::string_view name, float value) {
  // The parameter keeps its old value. This warning does not go through warnOnce, so it is logged
  // at each such call.
  if (!std::isfinite(value)) {
    log::warning(describe() + ": float parameter '" + std::string(name) +
                 "' cannot be set to a value that is not finite");
    return;
  }
  if (!evaluator_.setFloat(name, value)) warnUnknownParameter("float", name);
}

void Animator::setInteger(std::string_view name, int value) {
  if (!evaluator_.setInteger(name, value)) warnUnknownParameter("int", name);
}

void Animator::setTrigger(std::string_view name) {
  if (!evaluator_.setTrigger(name)) warnUnknownParameter("trigger", name);
}

void Animator::resetTrigger(std::string_view name) {
  if (!evaluator_.resetTrigger(name)) warnUnknownParameter("trigger", name);
}

// ---- Lifecycle --------------------------------------------------------------------------------

void Animator::onEnable() { world().system<AnimationSystem>().add(*this); }

void Animator::onDisable() {
  // Here the system may be absent, and then there is no list to leave.
  if (auto* system = world().findSystem<AnimationSystem>()) system->remove(*this);
}

// An animator that was disabled before is no longer in the list, and AnimationSystem::remove
// returns early for it.
void Animator::onDestroy() { onDisable(); }

// ---- One frame --------------------------------------------------------------------------------

void Animator::animate(float dt) {
  const AnimationStep& step = evaluator_.step(dt);
  // The pose is written before the events are sent, so a handler sees the transforms of this
  // frame.
  applyPose(step.pose);
  if (step.events.empty()) return;
  // Copied first: a handler may destroy this animator, and the step with it.
  std::vector<AnimationEvent> events = step.events;
  Ref<Animator> self(this);
  for (const AnimationEvent& event : events) {
    // An earlier handler may have destroyed this animator. The reference is then empty, and
    // neither members nor sendEvent may be touched.
    if (!self) return;
    if (!sendEvent(event)) {
      // Nothing ran, so this animator is still there.
      warnOnce("event:" + event.function,
               "'" + event.function + "' AnimationEvent has no receiver (" + describe() + ")");
    }
  }
}

// Bindings run parallel to the pose, index by index, and save a search by path in each frame.
void Animator::applyPose(const std::vector<PoseValue>& pose) {
  if (bindings_.size() != pose.size()) bindings_.resize(pose.size());
  for (std::size_t i = 0; i < pose.size(); ++i) {
    const PoseValue& value = pose[i];
    Binding& binding = bindings_[i];
    // The pose of another clip can have other paths at the same index. If "Body", "Arm" becomes
    // "Body", "Leg", the first binding is kept and the second is looked up again.
    if (binding.path != value.path) {
      binding.path = value.path;
      binding.target = nullptr;
    }
    Transform* target = binding.target.get();
    if (!target) {
      // Not looked up yet, or the object it led to has been destroyed.
      target = transform().find(value.path);
      binding.target = target;
      if (!target) {
        // The binding stays empty, so the search is repeated on the next frame and an object that
        // appears later is picked up. The warning is logged once per path.
        warnOnce("path:" + value.path, describe() + " has no object at '" + value.path + "' to animate");
        continue;
      }
    }
    if (value.position) target->setLocalPosition(*value.position);
    if (value.rotation) target->setLocalRotation(*value.rotation);
    if (value.scale) target->setLocalScale(*value.scale);
  }
}

bool Animator::sendEvent(const AnimationEvent& event) {
  // The loop below works from locals alone, because a handler may destroy this animator midway.
  // `event` refers to the copy held by animate, not to the evaluator's step.
  World& w = world();
  const MethodArg arg = toMethodArg(event.argument);
  const std::string hook = "animation event '" + event.function + "'";
  // Handlers may add, remove or destroy components, this one included.
  std::vector<Ref<Component>> receivers(sceneObject().components().begin(), sceneObject().components().end());
  bool received = false;
  for (const Ref<Component>& ref : receivers) {
    Component* c = ref.get();
    // A handler that ran earlier in this loop may have destroyed this component.
    if (!c) continue;
    const TypeInfo* info = c->typeInfo();
    const MethodFn* fn = info ? info->findMethod(event.function) : nullptr;
    if (!fn) continue;
    // Set before the call, so a method that was found counts as a receiver whatever comes of
    // running it. animate relies on false meaning that nothing ran.
    received = true;
    w.guarded(*c, hook.c_str(), [&] { (*fn)(*c, arg); });
  }
  return received;
}

}  // namespace engine

// The field readers check the JSON themselves, so a bad value is reported through the load
// context, before it reaches the animator.
PELMORA_COMPONENT(engine::Animator, "Animator") {
  using engine::Animator;
  t.field("controller", [](Animator& a, const nlohmann::json& j, engine::LoadContext& ctx) {
    if (j.is_null()) {
      a.setController(std::shared_ptr<const engine::AnimatorController>());
      return;
    }
    // The object must hold "asset" and nothing else; an extra key is an error.
    if (!j.is_object() || j.size() != 1 || !j.contains("asset") || !j["asset"].is_string())
      ctx.fail("expected null or {\"asset\": path}");
    std::string path = j["asset"].get<std::string>();
    engine::AnimatorControllerAsset* asset = nullptr;
    try {
      asset = ctx.world().assets().load<engine::AnimatorControllerAsset>(path);
    } catch (const engine::Error& e) {
      // Engine errors from loading are passed to ctx.fail, which reports them as a fault of this
      // field.
      ctx.fail(e.what());
    }
    if (!asset) ctx.fail("animator controller \"" + path + "\" not found");
    a.setController(asset);
  });
  t.field("speed", [](Animator& a, const nlohmann::json& j, engine::LoadContext& ctx) {
    if (!j.is_number()) ctx.fail("expected a number");
    float speed = j.get<float>();
    // setSpeed would reject the same values with its own exception; testing here reports them as a
    // load error.
    if (!std::isfinite(speed) || speed < 0) ctx.fail("speed must be 0 or more");
    a.setSpeed(speed);
  });
}

}  // namespace pelmora
