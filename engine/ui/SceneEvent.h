// A callback without arguments whose listeners are either added in code or bound in a scene
// file to a named method of a component:
//   "onClick": [ { "target": {"ref": 12}, "method": "OnClickRestart" },
//                { "target": {"ref": 3}, "method": "SetSpeed", "argument": 2.5 } ]
// The bound calls run first, in file order, then the listeners added in code. A copy keeps the
// bound calls (remapped into the copied tree) and drops the code listeners.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Reflection.h"

namespace pelmora {

namespace engine {

class SceneEvent {
 public:
  struct Call {
    Ref<SceneObject> target;
    std::string method;
    MethodArg argument;
  };

  SceneEvent() = default;
  SceneEvent(const SceneEvent& o) : calls_(o.calls_) {}
  SceneEvent& operator=(const SceneEvent& o) {
    calls_ = o.calls_;
    listeners_.clear();
    return *this;
  }

  /// Code listeners, as engine::Event.
  template <class... A>
  auto add(A&&... a) {
    return listeners_.add(std::forward<A>(a)...);
  }
  template <class... A>
  void remove(A&&... a) {
    listeners_.remove(std::forward<A>(a)...);
  }
  void removeAllListeners() { listeners_.clear(); }

  /// Binds a named method of a component on `target` (checked when called).
  void addCall(SceneObject& target, std::string method, MethodArg argument = {});
  const std::vector<Call>& calls() const { return calls_; }

  /// True when nothing would run.
  bool empty() const { return calls_.empty() && listeners_.empty(); }
  /// Number of bound calls plus code listeners.
  std::size_t listenerCount() const { return calls_.size() + listeners_.size(); }

  /// Runs every bound call and listener. A bound call whose object is gone is skipped; one whose
  /// object has no component with that method logs an error and the rest still run.
  void invoke() const;
  void operator()() const { invoke(); }

 private:
  friend struct reflect::Codec<SceneEvent>;
  std::vector<Call> calls_;
  Event<> listeners_;
};

namespace reflect {
template <>
struct Codec<SceneEvent> {
  static void read(const nlohmann::json& j, SceneEvent& out, LoadContext& ctx);
  static void remap(SceneEvent& e, const RemapFn& fn);
};
template <>
struct IsRef<SceneEvent> : std::true_type {};
}  // namespace reflect

}  // namespace engine

}  // namespace pelmora
