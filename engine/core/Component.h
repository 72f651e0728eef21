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

namespace pelmora {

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

/// Base of every behaviour attached to a scene object: settings are plain members registered for
/// scene files, behaviour lives in the hooks, which the world runs in the order World documents.
class Component : public Object {
 public:
  Component() = default;
  /// Copies settings, not the attachment or lifecycle state (those start at their defaults).
  Component(const Component& other) : Object(other) {}
  ~Component() override;

  /// The object this is attached to; a component is always made attached, so this never fails.
  SceneObject& sceneObject() const { return *owner_; }
  /// The placement of the object this is attached to.
  Transform& transform() const;
  /// The scene object's name, for log lines and lookups.
  const std::string& objectName() const;

  /// The component's own switch (true by default); it runs hooks only when its object is active too.
  bool enabled() const { return enabled_; }
  /// Runs onEnable / onDisable at once when the change is visible (object active in hierarchy).
  void setEnabled(bool value);
  /// True between its onEnable and onDisable: enabled, with its object active in the hierarchy.
  bool isActiveAndEnabled() const { return live_; }

  /// The registered type name ("GameManager"), or the C++ type name when unregistered. The view
  /// stays valid for the whole run.
  std::string_view typeName() const;
  /// The registration of this component's type; null when the type is not registered.
  const TypeInfo* typeInfo() const { return typeLooked_ ? typeInfo_ : lookUpType(); }

  // Timed sequences --------------------------------------------------------------------------
  /// Runs the coroutine at once up to its first wait; the world resumes it from then on.
  CoroutineId startCoroutine(Coroutine routine);
  /// Stops a sequence this component started; an id that ended already (or is not its own) is ignored.
  void stopCoroutine(CoroutineId id);
  /// Stops every sequence this component started.
  void stopAllCoroutines();

  // Invoke by name (uses this type's registered methods) --------------------------------------
  /// Calls the named method after `delay` seconds of game time.
  void invoke(std::string_view method, float delay);
  /// Calls the named method after `first` seconds and then every `interval` seconds, also while
  /// the object is inactive, until cancelled or this component is destroyed.
  void invokeRepeating(std::string_view method, float first, float interval);
  /// Cancels every pending invoke of this component.
  void cancelInvoke();
  /// Cancels this component's pending invokes of `method`; an empty name cancels nothing.
  void cancelInvoke(std::string_view method);
  /// True while an invoke of `method` by this component is pending (an empty name: any invoke).
  bool isInvoking(std::string_view method) const;
  /// Calls a registered method now; throws ArgumentError when this type has no such method.
  void callMethod(std::string_view method);

  // Hooks ---------------------------------------------------------------------------------------
  // The default onUpdate and onLateUpdate take the component out of that per-frame pass for
  // good, so a component pays nothing for hooks it leaves alone. An override therefore never
  // calls Component::onUpdate or Component::onLateUpdate itself.
  /// Runs once, the first time the object is active in a scene, before any other hook.
  virtual void onCreate() {}
  /// Runs each time the component becomes active and enabled.
  virtual void onEnable() {}
  /// Runs each time it stops being active and enabled, and on destruction if it was.
  virtual void onDisable() {}
  /// Runs once, before the first onUpdate after it was first enabled.
  virtual void onStart() {}
  /// Runs every frame while active and enabled, after physics.
  virtual void onUpdate() { skipHook(kNoUpdate); }
  /// Runs every frame while active and enabled, after animation and before layout and rendering.
  virtual void onLateUpdate() { skipHook(kNoLateUpdate); }
  /// Runs once when the component or its object is destroyed, after onDisable.
  virtual void onDestroy() {}
  /// Runs when `other` starts to overlap a collider of this object (or one below its Rigidbody),
  /// where one of the two is a trigger.
  virtual void onTriggerEnter(Collider& other) { (void)other; }
  /// Runs when a solid collider of this object (or one below its Rigidbody) starts touching
  /// another; `collision` holds the contact.
  virtual void onCollisionEnter(const Collision& collision) { (void)collision; }
  /// Runs on each component of a camera's object just before that camera draws the frame.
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

}  // namespace pelmora
