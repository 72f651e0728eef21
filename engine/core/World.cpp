// The world: its lifetime, what it owns, and activation (onCreate, onEnable, onDisable as objects
// and components come and go live). Beside it: objects (SceneObject.cpp), components
// (Component.cpp), scenes (Scene.cpp), scene loading (SceneFile.cpp), the frame loop
// (FrameLoop.cpp), coroutines, instantiation and destruction.
#include "engine/core/World.h"

#include <algorithm>
#include <atomic>
#include <span>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Assets.h"
#include "engine/core/detail/CopyRecipe.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

namespace {
// The worlds alive on this thread, oldest first; the newest is the current one.
thread_local std::vector<World*> tWorlds;
constinit thread_local World* tCurrentWorld = nullptr;
}  // namespace

World::ThreadPresence::ThreadPresence(World* w) : world(w), slots(detail::acquireSlotTable()) {
  tWorlds.push_back(w);
  tCurrentWorld = w;
  detail::tCurrentSlots = slots;
}

World::ThreadPresence::~ThreadPresence() {
  std::erase(tWorlds, world);
  tCurrentWorld = tWorlds.empty() ? nullptr : tWorlds.back();
  detail::tCurrentSlots = tCurrentWorld ? tCurrentWorld->presence_.slots : nullptr;
  detail::releaseSlotTable(slots);
}

// ---- World ------------------------------------------------------------------------------------

World::World() {
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  templates_ = std::make_unique<Scene>("(templates)");
}

World::~World() {
  inFrame_ = false;
  playing_ = false;
  // Tear down scenes with the normal destruction hooks, then templates and assets.
  // Lists emptied first, so tearing down n roots is not n scans of the root lists.
  auto tearDown = [this](Scene& scene) {
    std::vector<SceneObject*> roots = detail::Hierarchy::takeRoots(scene);
    for (SceneObject* o : roots) destroyNow(*o);
  };
  for (auto& s : scenes_) tearDown(*s);
  tearDown(*persistent_);
  // Sequences still waiting end with the world: their frames (and nested ones) are released.
  for (RoutineSlot& s : routines_)
    if (s.record->root) s.record->root.destroy();
  routines_.clear();
  assets_.reset();
  systemAt_.clear();
  systems_.clear();
  // In the order they were owned, as a list of owners would; each may still name the others.
  for (std::size_t i = 0; i < owned_.size(); ++i) delete owned_[i];
  owned_.clear();
}

World* World::current() { return tCurrentWorld; }

World& World::require() {
  if (!tCurrentWorld) throw MissingReferenceError("No world is running.");
  return *tCurrentWorld;
}

Assets& World::assets() {
  if (!assets_) assets_ = std::make_unique<Assets>(*this);
  return *assets_;
}

std::size_t World::nextSystemIndex() {
  static std::atomic<std::size_t> next{0};  // types are first seen on any thread
  return next++;
}

System& World::addSystem(std::size_t index, std::unique_ptr<System> s) {
  if (index >= systemAt_.size()) systemAt_.resize(index + 1, nullptr);
  systemAt_[index] = s.get();
  systems_.push_back(std::move(s));
  return *systems_.back();
}

void World::free(Object& o) {
  const std::size_t i = o.ownedAt_;
  if (o.world_ != this || i >= owned_.size() || owned_[i] != &o) return;
  if (updates_.iterating || lateUpdates_.iterating) freedInPass_.push_back(&o);
  Object* last = owned_.back();
  owned_.pop_back();
  if (last != &o) {
    owned_[i] = last;
    last->ownedAt_ = i;
  }
  o.ownedAt_ = Object::kNotOwned;
  ++frees_;
  delete &o;
}

std::size_t World::liveObjectCount() const {
  std::size_t n = 0;
  forEachObject([&](SceneObject&) { ++n; }, true);
  return n;
}

void World::logHookFailure(const Component& c, std::string_view hook, std::string_view what) {
  log::error(std::string(c.typeName()) + " on '" + c.objectName() + "' failed in " + std::string(hook) +
             ": " + std::string(what));
}

void World::guarded(Component& c, const char* hook, const std::function<void()>& fn) {
  PELMORA_GUARD(c, hook, fn());
}

Component& World::attachComponent(SceneObject& o, std::unique_ptr<Component> c, std::uint8_t defaultHooks) {
  if (dynamic_cast<Transform*>(c.get())) throw ArgumentError("A scene object already has its Transform.");
  Component& comp = own(std::move(c));
  detail::Hierarchy::addComponent(o, comp, nextOrder_++, defaultHooks);
  if (!o.isTemplate() && o.activeInHierarchy_) {
    const Activating added[] = {{&comp, comp.handle()}};
    createThenEnable(added);
  }
  return comp;
}

void World::goLiveWithHooks(Component& c) {
  c.live_ = true;
  if (!(c.hookFlags_ & Component::kNoEnable)) {
    PELMORA_GUARD(c, "onEnable", c.onEnable());
    if (!c.live_) return;  // disabled itself in onEnable
  }
  // Nothing to start and no per-frame hook: the start queue has nothing to do for it.
  if ((c.hookFlags_ & Component::kNoFrameHooks) == Component::kNoFrameHooks) c.started_ = true;
  if (!c.started_) {
    if (!c.startQueued_) {
      c.startQueued_ = true;
      pendingStarts_.push_back(&c);
    }
  } else {
    if (!(c.hookFlags_ & Component::kNoUpdate)) updates_.insert(&c);
    if (!(c.hookFlags_ & Component::kNoLateUpdate)) lateUpdates_.insert(&c);
  }
}

void World::goDormant(Component& c) {
  if (!c.live_) return;
  c.live_ = false;
  // A hook the type leaves alone (or that said so when first called) was never listed, or has
  // been taken off its list already.
  if (!(c.hookFlags_ & Component::kNoUpdate)) updates_.remove(&c);
  if (!(c.hookFlags_ & Component::kNoLateUpdate)) lateUpdates_.remove(&c);
  if (!(c.hookFlags_ & Component::kNoDisable)) PELMORA_GUARD(c, "onDisable", c.onDisable());
}

void World::onEnabledChanged(Component& c, bool value) {
  if (c.enabled_ == value) return;
  c.enabled_ = value;
  SceneObject& o = *c.owner_;
  if (o.isTemplate() || !o.activeInHierarchy_ || !c.created_) return;
  if (value)
    goLive(c);
  else
    goDormant(c);
}

void World::collectNewlyActive(SceneObject& o, std::vector<Activating>& out) {
  // A template under a scene object stays inert, and so does everything under it.
  if (!o.activeSelf_ || o.activeInHierarchy_ || o.isTemplate()) return;
  goLiveNode(o);
  listHookedComponents(o, out);
  for (Transform* child : o.transform_->children_) collectNewlyActive(child->sceneObject(), out);
}

void World::activateTree(SceneObject& root) {
  Transform* p = root.transform_->parent_;
  if (p && !p->sceneObject().activeInHierarchy_) return;
  SceneObject* roots[] = {&root};
  activateTrees(roots);
}

void World::activateTrees(std::span<SceneObject* const> roots) {
  std::vector<Activating> comps = std::move(activatingComponents_);
  comps.clear();
  for (SceneObject* root : roots) {
    root->activeInHierarchy_ = false;
    collectNewlyActive(*root, comps);
  }
  createThenEnable(comps);  // hooks may activate more trees: they use storage of their own
  comps.clear();
  activatingComponents_ = std::move(comps);
}

void World::createThenEnable(std::span<const Activating> comps) {
  // Every onCreate first, then every onEnable; any hook may destroy or deactivate what follows.
  // Only freeing ends a component, so while nothing was freed every pointer is still good and
  // the handles need no look-up.
  const std::uint64_t frees = frees_;
  const auto alive = [&](const Activating& a) {
    return frees_ == frees || Object::isAlive(a.handle) ? a.component : nullptr;
  };
  for (const Activating& a : comps)
    if (Component* c = alive(a); c && !c->created_ && c->owner_->activeInHierarchy_) {
      c->created_ = true;
      if (!(c->hookFlags_ & Component::kNoCreate)) PELMORA_GUARD(*c, "onCreate", c->onCreate());
    }
  for (const Activating& a : comps)
    if (Component* c = alive(a); c && c->enabled_ && !c->live_ && c->owner_->activeInHierarchy_) goLive(*c);
}

void World::deactivateTree(SceneObject& o) {
  if (!o.activeInHierarchy_) return;
  o.activeInHierarchy_ = false;
  // The Transform (first) has no hook and is on no list: it only stops being live (goLiveNode).
  Transform& t = *o.transform_;
  stopAllCoroutines(t);
  t.live_ = false;
  for (std::size_t i = 1; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    stopAllCoroutines(c);
    goDormant(c);
  }
  for (Transform* child : t.children_) deactivateTree(child->sceneObject());
}

void World::onActiveChanged(SceneObject& o, bool value) {
  if (o.activeSelf_ == value) return;
  o.activeSelf_ = value;
  if (o.isTemplate()) return;
  if (value)
    activateTree(o);
  else
    deactivateTree(o);
}

void World::onParentChanged(SceneObject& o, bool wasActive) {
  if (o.isTemplate()) return;
  Transform* p = o.transform_->parent_;
  bool nowActive = o.activeSelf_ && (!p || p->sceneObject().activeInHierarchy_);
  if (wasActive && !nowActive) {
    o.activeInHierarchy_ = true;
    deactivateTree(o);
  } else if (!wasActive && nowActive) {
    o.activeInHierarchy_ = false;
    activateTree(o);
  }
}

}  // namespace engine

}  // namespace pelmora
