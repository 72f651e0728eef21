// The scene graph's one owner: the only code that changes an object's components, a Transform's
// parent and children, and a scene's roots. Its operations keep what is derived from the graph
// right by themselves: each object counts the changes made to its own lists (its components and
// its children, `shape_`), so a copy recipe kept on a template knows it is stale, by the counts of
// the objects it lists, without anyone saying so. The operations change structure only;
// lifecycle hooks, activation and placement are the callers'. Not part of the engine's interface.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace pelmora {

namespace engine::detail {

struct Hierarchy {
  /// How many times `o`'s components or children have changed. A tree whose objects all keep
  /// their counts has kept its shape; an object leaving a tree changes its parent's count.
  static std::uint64_t shapeOf(const SceneObject& o) { return o.shape_; }

  // Components ----------------------------------------------------------------------------------
  /// The one way a component joins an object, made, read or copied: last in its list, `order` in
  /// its world's creation order. `defaultHooks` (Component::defaultHooksOf its type) are the hooks
  /// the world need not call.
  static void addComponent(SceneObject& o, Component& c, std::uint64_t order, std::uint8_t defaultHooks) {
    c.owner_ = &o;
    c.order_ = order;
    c.hookFlags_ |= defaultHooks;
    o.components_.push_back(&c);
    changed(o);
  }
  static void removeComponent(SceneObject& o, Component& c) {
    erase(o.components_, &c);
    changed(o);
  }
  /// Empties the object's list, for its components to be freed (its whole tree is going).
  static SmallVector<Component*, 4> takeComponents(SceneObject& o) {
    SmallVector<Component*, 4> comps;
    comps.swap(o.components_);
    changed(o);
    return comps;
  }

  // Parent and children -------------------------------------------------------------------------
  /// Makes `child` (which has no parent and is no root) the last child of `parent`.
  static void addChild(Transform& parent, Transform& child) {
    child.parent_ = &parent;
    parent.children_.push_back(&child);
    changed(*parent.owner_);
  }
  /// Takes `child` out of its parent's children; it is left with no parent and is no root.
  static void removeChild(Transform& child);
  /// Moves `t` to `index` among its siblings (clamped); a root stays where it is.
  static void setSiblingIndex(Transform& t, int index);

  // Scene roots ---------------------------------------------------------------------------------
  static void addRoot(Scene& scene, SceneObject& o) { scene.roots_.push_back(Ref<SceneObject>(o)); }
  /// Takes `o` off the scene's roots (dropping entries of destroyed roots on the way).
  static void removeRoot(Scene& scene, SceneObject& o);
  /// Empties the scene's roots, returning the live ones in order.
  static std::vector<SceneObject*> takeRoots(Scene& scene);

 private:
  static void changed(SceneObject& o) { ++o.shape_; }
};

}  // namespace engine::detail

}  // namespace pelmora
