/*
 * Unlinks, reorders and empties the scene graph's lists. Edits to a parent's children also raise
 * that parent's count of changes, while edits to a scene's roots raise none.
 */
#include "engine/core/detail/Hierarchy.h"

namespace pelmora {

namespace engine::detail {

void Hierarchy::removeChild(Transform& child) {
  Transform* parent = child.parent_;
  if (!parent) return;
  erase(parent->children_, &child);
  child.parent_ = nullptr;
  changed(*parent->owner_);
}

void Hierarchy::setSiblingIndex(Transform& t, int index) {
  Transform* parent = t.parent_;
  if (!parent) return;
  auto& siblings = parent->children_;
  erase(siblings, &t);
  // Clamped to the list without `t`: of three siblings, index 5 becomes 2, the end.
  index = std::clamp(index, 0, static_cast<int>(siblings.size()));
  siblings.insert(siblings.begin() + index, &t);
  changed(*parent->owner_);
}

void Hierarchy::removeRoot(Scene& scene, SceneObject& o) {
  std::erase_if(scene.roots_, [&](const Ref<SceneObject>& r) { return r.get() == &o || !r; });
}

std::vector<SceneObject*> Hierarchy::takeRoots(Scene& scene) {
  // Read before the clear empties the list.
  std::vector<SceneObject*> roots = scene.rootObjects();
  scene.roots_.clear();
  return roots;
}

}  // namespace engine::detail

}  // namespace pelmora
