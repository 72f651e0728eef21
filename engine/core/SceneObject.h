// A named node of a scene: a layer, an active flag, a Transform (always its first component)
// and an ordered list of further components. Created and owned by a World.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SmallVector.h"
#include "engine/core/Transform.h"

namespace pelmora {

namespace engine {

class Scene;
namespace detail {
struct CopyRecipe;
struct Hierarchy;
}  // namespace detail

/// A named node of a scene: a layer, a tag, an active flag, its Transform and further components.
/// Made only by a World (World::createObject, instantiate, scene loads), which owns it.
class SceneObject final : public Object {
 public:
  SceneObject(const SceneObject&) = delete;
  ~SceneObject() override;

  /// Its placement; every object has one, made with it and always its first component.
  Transform& transform() { return *transform_; }
  /// Its placement, read-only.
  const Transform& transform() const { return *transform_; }

  /// The layer (0..31) that cameras' culling masks select on; 0 by default.
  int layer() const { return layer_; }
  /// Layers are 0..31; anything else is an ArgumentOutOfRangeError.
  void setLayer(int layer);
  /// The tag text ("Untagged" by default); the reference stays valid for the whole run.
  const std::string& tag() const { return *tag_; }
  /// Sets the tag; any text is allowed.
  void setTag(std::string_view tag) { tag_ = &internTag(tag); }

  /// The object's own active flag, whatever its parents are.
  bool activeSelf() const { return activeSelf_; }
  /// True when it and all its ancestors are active: only then do its components get hooks.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Immediate: deactivating runs onDisable on this object and its active descendants at once.
  void setActive(bool value);

  /// The scene this object belongs to; nullptr for templates (inert asset objects).
  Scene* scene() const { return scene_; }
  /// True for an inert template object (one that belongs to no scene).
  bool isTemplate() const { return scene_ == nullptr; }

  /// Its components in the order added, the Transform first; owned by the world, changed by adding
  /// and destroying components.
  const SmallVector<Component*, 4>& components() const { return components_; }

  /// Adds a component; in a scene and active, its onCreate and onEnable run inside this call.
  template <class T, class... A>
  T& addComponent(A&&... args);

  /// The first component that is a T (a subclass counts); null when there is none.
  template <class T>
  T* getComponent() const {
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) return t;
    return nullptr;
  }
  /// Every component that is a T, in order.
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (Component* c : components_)
      if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    return out;
  }
  /// Depth first, this object included; inactive objects are skipped unless asked for.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  /// Every T on this object and its descendants, depth first; inactive objects are skipped unless asked for.
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  /// This object, then its ancestors.
  template <class T>
  T* getComponentInParent() const;

  /// The first component whose registered type name is `typeName`; null when there is none.
  Component* getComponentByTypeName(std::string_view typeName) const;

 private:
  friend class World;
  friend class Transform;
  friend struct detail::Hierarchy;
  SceneObject(const std::string& name, const std::string* tag, const Transform* placement);
  /// The one kept copy of a tag's text. A game uses a handful of tags on thousands of objects, so
  /// objects point at it: copying an object copies no text.
  static const std::string& internTag(std::string_view tag);
  static const std::string& untagged();
  Component& attach(std::unique_ptr<Component> c, std::uint8_t defaultHooks);

  Transform* transform_ = nullptr;
  SmallVector<Component*, 4> components_;  // owned by the world; [0] is the Transform
  Scene* scene_ = nullptr;
  const std::string* tag_;  // see internTag
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  std::uint64_t shape_ = 0;  // changes of its components and children so far (see detail::Hierarchy)
  // How to copy this object's tree, kept while it is a template that is copied (see World).
  mutable std::unique_ptr<detail::CopyRecipe> copyRecipe_;
  // The Transform lives inside its object: made, kept and freed with it, in the same storage.
  Transform ownTransform_;
};

template <class T, class... A>
T& SceneObject::addComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "addComponent needs a Component type");
  detail::SlotScope scope(detail::tableOf(handle()));
  return static_cast<T&>(
      attach(std::make_unique<T>(std::forward<A>(args)...), Component::defaultHooksOf<T>()));
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (T* t = getComponent<T>()) return t;
  for (Transform* child : transform_->children())
    if (T* t = child->sceneObject().getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> SceneObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  auto mine = getComponents<T>();
  out.insert(out.end(), mine.begin(), mine.end());
  for (Transform* child : transform_->children()) {
    auto sub = child->sceneObject().getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

template <class T>
T* SceneObject::getComponentInParent() const {
  for (const Transform* t = transform_; t; t = t->parent())
    if (T* c = t->sceneObject().getComponent<T>()) return c;
  return nullptr;
}

}  // namespace engine

}  // namespace pelmora
