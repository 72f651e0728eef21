// Walks the descendants of a transform to gather the components of one type T, or to detach the
// subtrees whose top object carries a T. Inactive objects are included; `parent` itself is not
// examined.
#pragma once

#include <string>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace pelmora {

/// Gathers the components of type T below a transform, or detaches the subtrees that carry a T.
/// Inactive objects count; the transform itself is not examined.
template <class T>
class CollectComponet {
 public:
  CollectComponet() = delete;

  /// Appends every T below `parent`, depth first in child order, each object's T in the order the
  /// object holds them. `container` is not cleared; `parent` is required.
  static void Collect(std::vector<T*>& container, engine::Ref<engine::Transform> parent) {
    collect(container, required(parent, "Collect"));
  }

  /// Makes every topmost descendant that carries a T a top-level object (keeping its world
  /// placement, and its own children). `parent` is required.
  static void DetachChildren(engine::Ref<engine::Transform> parent) {
    detach(required(parent, "DetachChildren"));
  }

 private:
  static engine::Transform& required(const engine::Ref<engine::Transform>& parent, const char* operation) {
    if (engine::Transform* t = parent.get()) return *t;
    throw engine::MissingReferenceError(std::string("CollectComponet.") + operation +
                                        ": the argument 'parent' is missing.");
  }

  static void collect(std::vector<T*>& container, engine::Transform& parent) {
    for (engine::Transform* child : parent.children()) {
      auto mine = child->sceneObject().template getComponents<T>();
      container.insert(container.end(), mine.begin(), mine.end());
      collect(container, *child);
    }
  }

  static void detach(engine::Transform& parent) {
    // A snapshot, so detaching a child neither skips nor repeats its later siblings.
    std::vector<engine::Ref<engine::Transform>> children(parent.children().begin(), parent.children().end());
    for (auto& ref : children) {
      engine::Transform* child = ref.get();
      if (!child) continue;
      if (child->sceneObject().template getComponent<T>())
        child->setParent(nullptr, true);
      else
        detach(*child);
    }
  }
};

}  // namespace pelmora
