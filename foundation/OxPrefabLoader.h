// Instantiates copies of object templates, given directly or loaded by asset path, and attaches
// the copy under a parent with a clean local placement (position 0, identity rotation, unit
// scale). Copies of a given template keep exactly its name; copies loaded by path keep the
// "(Clone)" name instantiation gives them.
#pragma once

#include <concepts>
#include <cstddef>
#include <string>
#include <string_view>

#include "engine/core/Assets.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace pelmora {

/// Instantiates copies of object templates, given or loaded by asset path, under a parent with a
/// clean local placement (position 0, identity rotation, unit scale).
class OxPrefabLoader {
 public:
  OxPrefabLoader() = delete;

  /// A copy of `go` at the world origin, attached under `parent` when present. `go` is required.
  static engine::Ref<engine::SceneObject> Instantiate(engine::Ref<engine::SceneObject> go,
                                                      engine::Ref<engine::SceneObject> parent);
  /// The same with the parent given as a transform (missing: a top-level copy).
  static engine::Ref<engine::SceneObject> Instantiate(engine::Ref<engine::SceneObject> go,
                                                      engine::Ref<engine::Transform> parent);
  /// A top-level copy (overload with a transform parent, parent missing).
  static engine::Ref<engine::SceneObject> Instantiate(engine::Ref<engine::SceneObject> go, std::nullptr_t) {
    return Instantiate(go, engine::Ref<engine::Transform>());
  }
  /// The copy's T for a template given by its T component.
  template <class T>
  requires std::derived_from<T, engine::Component>
  static engine::Ref<T> Instantiate(T& go, engine::Ref<engine::Transform> parent);

  /// The copy's T of the template at `resourceName`, placed where the template's stored position
  /// and rotation say (then attached). Empty, without a word, when there is no such template or
  /// it carries no T.
  template <class T>
  requires std::derived_from<T, engine::Component>
  static engine::Ref<T> Instantiate(std::string_view resourceName, engine::Ref<engine::Transform> parent);
  /// A copy of the template at `resourceName` at the world origin; logs "Resource not found (...)"
  /// at level error and returns empty when there is none.
  static engine::Ref<engine::SceneObject> Instantiate(std::string_view resourceName,
                                                      engine::Ref<engine::SceneObject> parent);

 private:
  /// Attaches under `parent` (world placement kept) and resets the local placement; false when
  /// the copy was destroyed meanwhile.
  static bool attach(engine::SceneObject& copy, engine::Transform* parent);
  static engine::SceneObject& requiredTemplate(const engine::Ref<engine::SceneObject>& go);
  static engine::World& worldFor(engine::Transform* parent);
};

template <class T>
requires std::derived_from<T, engine::Component> engine::Ref<T> OxPrefabLoader::Instantiate(
    T& go, engine::Ref<engine::Transform> parent) {
  engine::Ref<engine::SceneObject> copy =
      Instantiate(engine::Ref<engine::SceneObject>(go.sceneObject()), parent);
  if (!copy) return {};
  // The matching component sits at the same index in the copy.
  const auto& src = go.sceneObject().components();
  for (std::size_t i = 0; i < src.size() && i < copy->components().size(); ++i)
    if (src[i] == &go) return engine::Ref<T>(dynamic_cast<T*>(copy->components()[i]));
  return {};
}

template <class T>
requires std::derived_from<T, engine::Component> engine::Ref<T> OxPrefabLoader::Instantiate(
    std::string_view resourceName, engine::Ref<engine::Transform> parent) {
  engine::World& world = worldFor(parent.get());
  engine::SceneObject* templ = world.assets().loadTemplate(resourceName);
  T* component = templ ? templ->getComponent<T>() : nullptr;
  if (!component) return {};
  engine::Ref<T> copy = world.instantiate(*component);
  if (!copy) return {};
  if (!attach(copy->sceneObject(), parent.get())) return {};
  return copy;
}

}  // namespace pelmora
