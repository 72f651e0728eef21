// Deferred, timed and immediate destruction of objects and components.
#include <algorithm>
#include <typeinfo>

#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

// ---- Destruction ------------------------------------------------------------------------------

void World::destroy(Object& object, float delay) {
  if (!Object::isAlive(object.handle())) return;
  // Refused to the caller: once queued, it would throw from the end of every later frame.
  // Transform is final, so its exact type says it (cheaper than a cast, on every destroy).
  if (typeid(object) == typeid(Transform))
    throw ArgumentError("A Transform cannot be destroyed on its own; destroy its object.");
  if (!playing_) {
    destroyImmediate(object);
    return;
  }
  if (delay > 0) {
    timedDestroy_.push_back({object.handle(), time_.timeAsDouble() + delay});
    return;
  }
  if (object.destroyRequested_) return;
  object.destroyRequested_ = true;
  pendingDestroy_.push_back(object.handle());
}

void World::destroyImmediate(Object& object) {
  if (!Object::isAlive(object.handle())) return;
  // Part of a tree already being destroyed (a hook of it asked again): it goes with the tree.
  if (object.dying_) return;
  if (auto* so = dynamic_cast<SceneObject*>(&object)) {
    destroyNow(*so);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (dynamic_cast<Transform*>(c))
      throw ArgumentError("A Transform cannot be destroyed on its own; destroy its object.");
    destroyComponentNow(*c);
  } else {
    free(object);
  }
}

void World::destroyComponentNow(Component& c) {
  SceneObject& o = *c.owner_;
  stopAllCoroutines(c);
  goDormant(c);
  if (c.created_) PELMORA_GUARD(c, "onDestroy", c.onDestroy());
  if (c.startQueued_) std::erase(pendingStarts_, &c);
  // Taken out after its hook: a copy the hook made of the tree still had it.
  detail::Hierarchy::removeComponent(o, c);
  free(c);
}

namespace {
void collectTree(SceneObject& s, std::vector<SceneObject*>& tree) {
  tree.push_back(&s);
  for (Transform* child : s.transform().children()) collectTree(child->sceneObject(), tree);
}
}  // namespace

void World::destroyNow(SceneObject& o) {
  // onDisable for the whole tree first, then onDestroy, then release (children first). The list
  // is the world's, reused; a hook that destroys another tree meanwhile gets a fresh one.
  std::vector<SceneObject*> tree = std::move(destroyingTree_);
  tree.clear();
  collectTree(o, tree);
  for (SceneObject* s : tree) {
    s->dying_ = true;
    for (Component* c : s->components_) c->dying_ = true;
  }
  for (SceneObject* s : tree)
    for (Component* c : s->components_) {
      stopAllCoroutines(*c);
      goDormant(*c);
    }
  for (SceneObject* s : tree) s->activeInHierarchy_ = false;
  for (SceneObject* s : tree)
    for (Component* c : s->components_)
      if (c->created_ && c != s->transform_) PELMORA_GUARD(*c, "onDestroy", c->onDestroy());
  // Unlinked after the hooks: a copy they made of the tree still had it.
  if (o.transform_->parent_)
    detail::Hierarchy::removeChild(*o.transform_);
  else
    removeRoot(o);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject* s = *it;
    // Only a component still waiting for onStart is in the queue: no scan for the others.
    for (Component* c : s->components_)
      if (c->startQueued_) std::erase(pendingStarts_, c);
    // The object's list is empty while its components go.
    SmallVector<Component*, 4> comps = detail::Hierarchy::takeComponents(*s);
    for (Component* c : comps) free(*c);
    free(*s);
  }
  tree.clear();
  destroyingTree_ = std::move(tree);
}

void World::runDeferredDestruction() {
  double now = time_.timeAsDouble();
  for (std::size_t i = 0; i < timedDestroy_.size();) {
    if (timedDestroy_[i].due <= now + 1e-9) {
      if (Object* o = Object::resolve(timedDestroy_[i].handle); o && !o->destroyRequested_) {
        o->destroyRequested_ = true;
        pendingDestroy_.push_back(o->handle());
      }
      timedDestroy_[i] = timedDestroy_.back();
      timedDestroy_.pop_back();
    } else {
      ++i;
    }
  }
  // Destruction hooks may ask for more destruction; that happens in this pass too.
  for (std::size_t i = 0; i < pendingDestroy_.size(); ++i)
    if (Object* o = Object::resolve(pendingDestroy_[i])) destroyImmediate(*o);
  pendingDestroy_.clear();
}

}  // namespace engine

}  // namespace pelmora
