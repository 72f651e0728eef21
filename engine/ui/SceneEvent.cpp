/*
 * Runs a SceneEvent's calls by method name and reads them from scene data. A call holds an object
 * reference and a name, not a component, so the owning component is looked up each time the event
 * runs. Reading does the same lookup once, so a wrong name is reported at load.
 */
#include "engine/ui/SceneEvent.h"

#include "engine/base/Log.h"
#include "engine/core/ReflectionJson.h"

namespace pelmora {

namespace engine {

namespace {
// The first component in components() order with the method wins, so a later one offering the same
// name is not reached. `owner` is written only on success.
const MethodFn* findMethod(const SceneObject& o, std::string_view method, Component** owner) {
  for (Component* c : o.components())
    if (const TypeInfo* info = c->typeInfo())
      if (const MethodFn* fn = info->findMethod(method)) {
        *owner = c;
        return fn;
      }
  return nullptr;
}
}  // namespace

void SceneEvent::addCall(SceneObject& target, std::string method, MethodArg argument) {
  calls_.push_back({Ref<SceneObject>(target), std::move(method), std::move(argument)});
}

void SceneEvent::invoke() const {
  auto calls = calls_;  // a call may change this event
  for (const Call& call : calls) {
    SceneObject* target = call.target.get();
    if (!target) continue;
    Component* owner = nullptr;
    const MethodFn* fn = findMethod(*target, call.method, &owner);
    if (!fn) {
      log::error("No component on '" + target->name() + "' has a method '" + call.method + "' to call.");
      continue;
    }
    (*fn)(*owner, call.argument);
  }
  listeners_.invoke();
}

void reflect::Codec<SceneEvent>::read(const nlohmann::json& j, SceneEvent& out, LoadContext& ctx) {
  if (j.is_null()) {
    out.calls_.clear();
    return;
  }
  if (!j.is_array()) ctx.fail("expected a list of {\"target\": {\"ref\": id}, \"method\": name}");
  // The list is built aside and moved into the event only after the loop, so the old calls stay in
  // place until then.
  std::vector<SceneEvent::Call> calls;
  std::string base = ctx.path;
  for (std::size_t i = 0; i < j.size(); ++i) {
    // Errors name the entry, such as "/1" for the second one; the caller's path is put back after
    // the loop.
    ctx.path = base + "/" + std::to_string(i);
    const auto& c = j[i];
    if (!c.is_object() || !c.contains("target") || !c.contains("method") || !c["method"].is_string())
      ctx.fail("expected {\"target\": {\"ref\": id}, \"method\": name}");
    for (auto& [key, value] : c.items())
      if (key != "target" && key != "method" && key != "argument") ctx.fail("unknown key \"" + key + "\"");
    const auto& t = c["target"];
    if (!t.is_object() || !t.contains("ref") || !t["ref"].is_number_integer())
      ctx.fail("\"target\" must be {\"ref\": id}");
    SceneObject& target = ctx.object(t["ref"].get<long long>());
    std::string method = c["method"].get<std::string>();
    Component* owner = nullptr;
    if (!findMethod(target, method, &owner))
      ctx.fail("object '" + target.name() + "' has no component with a method \"" + method + "\"");
    MethodArg arg;
    if (c.contains("argument")) {
      const auto& a = c["argument"];
      // is_number() is also true for integers, so the integer test must come first: 2 is stored as
      // an int, 2.5 as a float.
      if (a.is_number_integer())
        arg.value = a.get<int>();
      else if (a.is_number())
        arg.value = a.get<float>();
      else if (a.is_string())
        arg.value = a.get<std::string>();
      else
        ctx.fail("\"argument\" must be a number or a string");
    }
    calls.push_back({Ref<SceneObject>(target), std::move(method), std::move(arg)});
  }
  ctx.path = base;
  out.calls_ = std::move(calls);
}

// Targets that are already gone are left alone. The cast yields null if the mapped object is not a
// SceneObject.
void reflect::Codec<SceneEvent>::remap(SceneEvent& e, const RemapFn& fn) {
  for (auto& call : e.calls_)
    if (SceneObject* t = call.target.get()) call.target = Ref<SceneObject>(dynamic_cast<SceneObject*>(fn(t)));
}

}  // namespace engine

}  // namespace pelmora
