// One shared component instance per class T (T derives from Singleton<T>), reached as
// T::instance(): the one the loaded scenes hold, or a new holder object made on first use that
// survives scene loads. Once any T is destroyed (shutdown, scene unload, code), instance() stays
// empty for the rest of the run, so late callers during teardown never resurrect a holder.
#pragma once

#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace pelmora {

namespace singleton_detail {
/// The demangled C++ name of a type, namespace-qualified with "::" ("GameData", "Ox::Foo").
std::string fullTypeName(const std::type_info& type);
}  // namespace singleton_detail

/// Base of a component class T with one shared instance, reached as T::instance(): the one in the
/// loaded scenes, or one made on first use that survives scene loads.
template <class T>
class Singleton : public engine::Component {
 public:
  /// The single instance, found or created on first use; empty once any T has been destroyed.
  /// Needs a running world (World::require()).
  static engine::Ref<T> instance();

  /// Clears applicationIsQuitting, so the next instance() finds or creates again.
  static void OnEditorInit() { applicationIsQuitting = false; }
  /// True when an instance was found or created and is still alive; never searches.
  static bool CheckInstance() { return static_cast<bool>(_instance); }

  /// Derived classes that override onDestroy must call Singleton<T>::onDestroy().
  void onDestroy() override { applicationIsQuitting = true; }

 protected:
  Singleton() = default;
  /// Copies are made by instantiate, as for any component; instance() keeps the one it found.
  Singleton(const Singleton& other) = default;

 private:
  // One instance per thread: each thread runs its own world (World::current is per thread).
  static inline thread_local engine::Ref<T> _instance;
  // Re-entrant: T's onCreate / onEnable may reach T::instance() while the holder is being made.
  static inline std::recursive_mutex _lock;
  static inline thread_local bool applicationIsQuitting = false;
};

template <class T>
engine::Ref<T> Singleton<T>::instance() {
  if (applicationIsQuitting) return {};
  std::lock_guard<std::recursive_mutex> guard(_lock);
  if (!_instance) {
    engine::World& world = engine::World::require();
    _instance = world.findObjectOfType<T>();
    // Several in the scene is a set-up fault; keep the one found and make nothing.
    if (world.findObjectsOfType<T>().size() > 1) return _instance;
    if (!_instance) {
      engine::SceneObject& holder =
          world.createObject("(singleton) " + singleton_detail::fullTypeName(typeid(T)));
      engine::Ref<engine::SceneObject> holderRef(holder);
      holder.template addComponent<T>();
      // T's own hooks may have destroyed the new component or its holder at once: look again
      // through the holder's reference rather than at what addComponent handed back.
      if (!holderRef) return {};
      _instance = holderRef->template getComponent<T>();
      if (world.isPlaying() && _instance) world.dontDestroyOnLoad(holder);
    }
  }
  return _instance;
}

}  // namespace pelmora
