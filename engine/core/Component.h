// Base of every behaviour attached to a scene object. Override only the hooks you need; the
// world calls them in the documented order (see World.h). Hooks run only for objects that
// belong to a scene; templates are inert data.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/Coroutine.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
struct Collision;
class Camera;
struct TypeInfo;
namespace detail {
struct Hierarchy;
}

/// The argument an invoke, animation event or button binding can pass to a named method.
struct MethodArg;

class Component : public Object {
 public:
  Component() = default;
  /// Copies settings, not the attachment or lifecycle state (those start at their defaults).
  Component(const Component& other) : Object(other) {}
  ~Component() override;

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  /// The scene object's name, for log lines and lookups.
  const std::string& objectName() const;

  bool enabled() const { return enabled_; }
  /// Runs onEnable / onDisable at once when the change is visible (object active in hierarchy).
  void setEnabled(bool value);
  bool isActiveAndEnabled() const { return live_; }

  /// The registered type name ("GameManager"), or the C++ type name when unregistered. The view
  /// stays valid for the whole run.
  std::string_view typeName() const;
  const TypeInfo* typeInfo() const { return typeLooked_ ? typeInfo_ : lookUpType(); }

  // Timed sequences --------------------------------------------------------------------------
  /// Runs the coroutine at once up to its first wait; the world resumes it from then on.
  CoroutineId startCoroutine(Coroutine routine);
  void stopCoroutine(CoroutineId id);
  void stopAllCoroutines();

  // Invoke by name (uses this type's registered methods) --------------------------------------
  /// Calls the named method after `delay` seconds of game time.
  void invoke(std::string_view method, float delay);
  /// Calls the named method after `first` seconds and then every `interval` seconds, also while
  /// the object is inactive, until cancelled or this component is destroyed.
  void invokeRepeating(std::string_view method, float first, float interval);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;
  /// Calls a registered method now; throws ArgumentError when this type has no such method.
  void callMethod(std::string_view method);

  // Hooks ---------------------------------------------------------------------------------------
  // The default onUpdate and onLateUpdate take the component out of that per-frame pass for
  // good, so a component pays nothing for hooks it leaves alone. An override therefore never
  // calls Component::onUpdate or Component::onLateUpdate itself.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onStart() {}
  virtual void onUpdate() { skipHook(kNoUpdate); }
  virtual void onLateUpdate() { skipHook(kNoLateUpdate); }
  virtual void onDestroy() {}
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  virtual void onCollisionEnter(const Collision& collision) { (void)collision; }
  virtual void onPreCull(Camera& camera) { (void)camera; }

  /// The lifecycle hooks type T leaves at the defaults above, as bits the world keeps per
  /// component: it need not call those. Worked out from the declarations, so an override
  /// anywhere between Component and T (or one this class cannot see) counts as a hook of its own.
  template <class T>
  static constexpr std::uint8_t defaultHooksOf();

 private:
  friend class World;
  friend class SceneObject;
  friend struct detail::Hierarchy;
  static constexpr std::uint8_t kNoUpdate = 1, kNoLateUpdate = 2, kNoCreate = 4, kNoEnable = 8,
                                kNoDisable = 16, kNoStart = 32;
  static constexpr std::uint8_t kNoFrameHooks = kNoStart | kNoUpdate | kNoLateUpdate;
  void skipHook(std::uint8_t hook);  // what the default per-frame hooks do (see Hooks)

  SceneObject* owner_ = nullptr;
  std::uint64_t order_ = 0;  // creation order within the world
  bool enabled_ = true;      // the component's own switch
  bool created_ = false;     // onCreate has run
  bool live_ = false;        // onEnable has run and onDisable not since
  bool started_ = false;     // onStart has run
  bool startQueued_ = false;
  static constexpr std::uint32_t kNotListed = ~std::uint32_t{0};
  std::uint32_t updateAt_ = kNotListed;         // place in the world's update list
  std::uint32_t lateUpdateAt_ = kNotListed;     // and in its late-update list
  mutable const TypeInfo* typeInfo_ = nullptr;  // found once per object
  mutable bool typeLooked_ = false;
  const TypeInfo* lookUpType() const;
  Routine* routines_ = nullptr;  // its running sequences (linked through Routine), so stopping
                                 // them costs what it owns, not every sequence of the world
};

template <class T>
constexpr std::uint8_t Component::defaultHooksOf() {
  using Hook = void (Component::*)();
  std::uint8_t bits = 0;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onCreate), Hook>; }) bits |= kNoCreate;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onEnable), Hook>; }) bits |= kNoEnable;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onDisable), Hook>; }) bits |= kNoDisable;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onStart), Hook>; }) bits |= kNoStart;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onUpdate), Hook>; }) bits |= kNoUpdate;
  if constexpr (requires { requires std::is_same_v<decltype(&T::onLateUpdate), Hook>; })
    bits |= kNoLateUpdate;
  return bits;
}

}  // namespace engine
