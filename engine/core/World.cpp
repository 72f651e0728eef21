#include "engine/core/World.h"

#include <algorithm>
#include <cxxabi.h>
#include <typeinfo>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"

namespace engine {

namespace {
World*& currentWorld() {
  static World* w = nullptr;
  return w;
}
}  // namespace

// ---- OrderedList ------------------------------------------------------------------------------

void World::OrderedList::insert(Component* c) {
  if (iterating) {
    deferred.push_back(c);
    return;
  }
  auto it = std::lower_bound(orders.begin(), orders.end(), c->order_);
  auto idx = static_cast<std::size_t>(it - orders.begin());
  if (it != orders.end() && *it == c->order_) {
    if (!items[idx]) --holes;
    items[idx] = c;
    return;
  }
  orders.insert(it, c->order_);
  items.insert(items.begin() + static_cast<std::ptrdiff_t>(idx), c);
}

void World::OrderedList::remove(const Component* c) {
  std::erase(deferred, c);
  auto it = std::lower_bound(orders.begin(), orders.end(), c->order_);
  auto idx = static_cast<std::size_t>(it - orders.begin());
  if (it != orders.end() && *it == c->order_ && items[idx]) {
    items[idx] = nullptr;
    ++holes;
  }
}

void World::OrderedList::beginPass() {
  if (holes > 0) {
    std::size_t w = 0;
    for (std::size_t r = 0; r < items.size(); ++r)
      if (items[r]) {
        items[w] = items[r];
        orders[w] = orders[r];
        ++w;
      }
    items.resize(w);
    orders.resize(w);
    holes = 0;
  }
  iterating = true;
}

void World::OrderedList::endPass() {
  iterating = false;
  if (deferred.empty()) return;
  std::vector<Component*> later;
  later.swap(deferred);
  for (Component* c : later)
    if (c->live_) insert(c);
  later.clear();
  deferred.swap(later);  // keep the capacity for the next frame
}

// ---- World ------------------------------------------------------------------------------------

World::World() {
  scenes_.push_back(std::make_unique<Scene>("Untitled"));
  persistent_ = std::make_unique<Scene>("DontDestroyOnLoad");
  templates_ = std::make_unique<Scene>("(templates)");
  previousCurrent_ = currentWorld();
  currentWorld() = this;
}

World::~World() {
  inFrame_ = false;
  playing_ = false;
  // Tear down scenes with the normal destruction hooks, then templates and assets.
  // Lists emptied first, so tearing down n roots is not n scans of the root lists.
  auto tearDown = [this](Scene& scene) {
    std::vector<SceneObject*> roots = scene.rootObjects();
    scene.roots_.clear();
    for (SceneObject* o : roots) destroyNow(*o);
  };
  for (auto& s : scenes_) tearDown(*s);
  tearDown(*persistent_);
  // Sequences still waiting end with the world: their frames (and nested ones) are released.
  for (auto& r : routines_)
    if (r->root) r->root.destroy();
  routines_.clear();
  assets_.reset();
  systems_.clear();
  owned_.clear();
  if (currentWorld() == this) currentWorld() = previousCurrent_;
}

World* World::current() { return currentWorld(); }

World& World::require() {
  if (!currentWorld()) throw MissingReferenceError("No world is running.");
  return *currentWorld();
}


Assets& World::assets() {
  if (!assets_) assets_ = std::make_unique<Assets>(*this);
  return *assets_;
}

System& World::addSystem(std::type_index type, std::unique_ptr<System> s) {
  systems_.emplace_back(type, std::move(s));
  return *systems_.back().second;
}

template <class O>
O& World::own(std::unique_ptr<O> o) {
  O& ref = *o;
  ref.world_ = this;
  ownedIndex_[&ref] = owned_.size();
  owned_.push_back(std::move(o));
  return ref;
}

void World::free(Object& o) {
  auto it = ownedIndex_.find(&o);
  if (it == ownedIndex_.end()) return;
  std::size_t i = it->second;
  ownedIndex_.erase(it);
  if (i != owned_.size() - 1) {
    std::swap(owned_[i], owned_.back());
    ownedIndex_[owned_[i].get()] = i;
  }
  owned_.pop_back();
}

std::size_t World::liveObjectCount() const {
  std::size_t n = 0;
  forEachObject([&](SceneObject&) { ++n; }, true);
  return n;
}

void World::guarded(Component& c, const char* hook, const std::function<void()>& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    log::error(std::string(c.typeName()) + " on '" + c.objectName() + "' failed in " + hook + ": " + e.what());
  } catch (...) {
    log::error(std::string(c.typeName()) + " on '" + c.objectName() + "' failed in " + hook + " with an unknown error");
  }
}

#define PELMORA_GUARD(c, hook, call)                                                                 \
  do {                                                                                               \
    try {                                                                                            \
      call;                                                                                          \
    } catch (const std::exception& e) {                                                              \
      log::error(std::string((c).typeName()) + " on '" + (c).objectName() + "' failed in " hook ": " + \
                 e.what());                                                                          \
    } catch (...) {                                                                                  \
      log::error(std::string((c).typeName()) + " on '" + (c).objectName() + "' failed in " hook);    \
    }                                                                                                \
  } while (0)

// ---- Objects ----------------------------------------------------------------------------------

SceneObject& World::createObject(std::string name, Transform* parent) {
  auto so = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& o = own(std::move(so));
  auto t = std::make_unique<Transform>();
  t->owner_ = &o;
  t->order_ = nextOrder_++;
  t->created_ = true;
  o.transform_ = &own(std::move(t));
  o.components_.push_back(o.transform_);
  if (parent && !parent->sceneObject().isTemplate()) {
    o.scene_ = parent->sceneObject().scene_;
    o.transform_->parent_ = parent;
    parent->children_.push_back(o.transform_);
    o.activeInHierarchy_ = parent->sceneObject().activeInHierarchy_;
  } else {
    o.scene_ = &activeScene();
    addRoot(activeScene(), o);
  }
  return o;
}

SceneObject& World::createTemplateObject(std::string name, Transform* parent) {
  auto so = std::unique_ptr<SceneObject>(new SceneObject(*this, std::move(name)));
  SceneObject& o = own(std::move(so));
  auto t = std::make_unique<Transform>();
  t->owner_ = &o;
  t->order_ = nextOrder_++;
  o.transform_ = &own(std::move(t));
  o.components_.push_back(o.transform_);
  o.scene_ = nullptr;
  o.activeInHierarchy_ = false;  // templates never run hooks
  if (parent) {
    o.transform_->parent_ = parent;
    parent->children_.push_back(o.transform_);
  } else {
    templates_->roots_.push_back(Ref<SceneObject>(o));
  }
  return o;
}

Component& World::attachComponent(SceneObject& o, std::unique_ptr<Component> c) {
  if (dynamic_cast<Transform*>(c.get())) throw ArgumentError("A scene object already has its Transform.");
  Component& comp = own(std::move(c));
  comp.owner_ = &o;
  comp.order_ = nextOrder_++;
  o.components_.push_back(&comp);
  if (!o.isTemplate() && o.activeInHierarchy_) {
    const ObjectHandle handle = comp.handle();
    if (!comp.created_) {
      comp.created_ = true;
      PELMORA_GUARD(comp, "onCreate", comp.onCreate());
    }
    // onCreate may have destroyed the component or its object at once (editing mode).
    if (!Object::isAlive(handle)) return comp;
    if (comp.enabled_ && !comp.live_ && o.activeInHierarchy_) goLive(comp);
  }
  return comp;
}

void World::goLive(Component& c) {
  c.live_ = true;
  PELMORA_GUARD(c, "onEnable", c.onEnable());
  if (!c.live_) return;  // disabled itself in onEnable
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
  updates_.remove(&c);
  lateUpdates_.remove(&c);
  PELMORA_GUARD(c, "onDisable", c.onDisable());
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

void World::collectNewlyActive(SceneObject& o, std::vector<SceneObject*>& out) {
  if (!o.activeSelf_ || o.activeInHierarchy_) return;
  o.activeInHierarchy_ = true;
  out.push_back(&o);
  for (Transform* child : o.transform_->children_) collectNewlyActive(child->sceneObject(), out);
}

void World::activateTree(SceneObject& root) {
  std::vector<SceneObject*> objs;
  Transform* p = root.transform_->parent_;
  bool parentActive = !p || p->sceneObject().activeInHierarchy_;
  if (!parentActive) return;
  root.activeInHierarchy_ = false;
  collectNewlyActive(root, objs);
  std::vector<Ref<Component>> comps;
  for (SceneObject* o : objs)
    for (Component* c : o->components_) comps.emplace_back(c);
  for (auto& r : comps)
    if (Component* c = r.get(); c && !c->created_ && c->owner_->activeInHierarchy_) {
      c->created_ = true;
      PELMORA_GUARD(*c, "onCreate", c->onCreate());
    }
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->enabled_ && !c->live_ && c->owner_->activeInHierarchy_) goLive(*c);
}

void World::deactivateTree(SceneObject& o) {
  if (!o.activeInHierarchy_) return;
  o.activeInHierarchy_ = false;
  for (Component* c : o.components_) {
    stopAllCoroutines(*c);
    goDormant(*c);
  }
  for (Transform* child : o.transform_->children_) deactivateTree(child->sceneObject());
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

void World::addRoot(Scene& scene, SceneObject& o) { scene.roots_.push_back(Ref<SceneObject>(o)); }

void World::removeRoot(SceneObject& o) {
  // A root is listed only in its own scene (templates in the template list).
  Scene& s = o.scene_ ? *o.scene_ : *templates_;
  std::erase_if(s.roots_, [&](const Ref<SceneObject>& r) { return r.get() == &o || !r; });
}

void World::setSceneRecursive(SceneObject& o, Scene* scene) {
  o.scene_ = scene;
  for (Transform* child : o.transform_->children_) setSceneRecursive(child->sceneObject(), scene);
}

void World::dontDestroyOnLoad(SceneObject& o) {
  if (o.isTemplate()) return;
  if (o.transform_->parent_) {
    // Only roots can move; like a detached object, the whole tree goes.
    o.transform_->setParent(nullptr, true);
  }
  removeRoot(o);
  setSceneRecursive(o, persistent_.get());
  addRoot(*persistent_, o);
}

// ---- Instantiation ----------------------------------------------------------------------------

SceneObject& World::copyTree(const SceneObject& src, Transform* parent, std::unordered_map<const Object*, Object*>& map,
                             bool asTemplate) {
  SceneObject& o = asTemplate ? createTemplateObject(src.name(), parent)
                              : *[&] {
                                  auto so = std::unique_ptr<SceneObject>(new SceneObject(*this, src.name()));
                                  SceneObject& n = own(std::move(so));
                                  auto t = std::make_unique<Transform>(*src.transform_);
                                  t->owner_ = &n;
                                  t->order_ = nextOrder_++;
                                  t->created_ = true;
                                  n.transform_ = &own(std::move(t));
                                  n.components_.push_back(n.transform_);
                                  n.activeInHierarchy_ = false;
                                  if (parent) {
                                    n.transform_->parent_ = parent;
                                    parent->children_.push_back(n.transform_);
                                  }
                                  return &n;
                                }();
  if (asTemplate) {
    o.transform_->localPosition_ = src.transform_->localPosition_;
    o.transform_->localRotation_ = src.transform_->localRotation_;
    o.transform_->localScale_ = src.transform_->localScale_;
  }
  o.layer_ = src.layer_;
  o.tag_ = src.tag_;
  o.activeSelf_ = src.activeSelf_;
  map[&src] = &o;
  map[src.transform_] = o.transform_;
  for (std::size_t i = 1; i < src.components_.size(); ++i) {
    const Component& sc = *src.components_[i];
    const TypeInfo* info = sc.typeInfo();
    if (!info || !info->clone)
      throw ArgumentError("Cannot copy '" + src.name() + "': its component " + std::string(sc.typeName()) +
                          " is not a registered copyable type.");
    std::unique_ptr<Component> cc = info->clone(sc);
    Component& c = own(std::move(cc));
    c.owner_ = &o;
    c.order_ = nextOrder_++;
    c.enabled_ = sc.enabled_;
    o.components_.push_back(&c);
    map[&sc] = &c;
  }
  for (Transform* child : src.transform_->children_) copyTree(child->sceneObject(), o.transform_, map, asTemplate);
  return o;
}

void World::activateAfterInstantiate(SceneObject& copy) {
  copy.activeInHierarchy_ = false;
  bool wasSelf = copy.activeSelf_;
  copy.activeSelf_ = false;
  onActiveChanged(copy, wasSelf);
}

SceneObject& World::cloneTree(const SceneObject& original, bool asTemplate) {
  std::unordered_map<const Object*, Object*> map;
  SceneObject& copy = copyTree(original, nullptr, map, asTemplate);
  copy.setName(original.name() + " (Clone)");
  // References that point into the original tree now point into the copy.
  RemapFn remap = [&](Object* o) -> Object* {
    auto it = map.find(o);
    return it == map.end() ? o : it->second;
  };
  for (auto& [from, to] : map)
    if (auto* c = dynamic_cast<Component*>(to); c && !dynamic_cast<Transform*>(c))
      if (const TypeInfo* info = c->typeInfo())
        info->forEachField([&](const FieldInfo& f) {
          if (f.remap) f.remap(*c, remap);
        });
  return copy;
}

void World::attachCopy(SceneObject& copy, Transform* parent) {
  if (parent) {
    copy.scene_ = parent->sceneObject().scene_;
    copy.transform_->parent_ = parent;
    parent->children_.push_back(copy.transform_);
  } else {
    copy.scene_ = &activeScene();
    addRoot(activeScene(), copy);
  }
  setSceneRecursive(copy, copy.scene_);
}

SceneObject& World::instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  if (parent && parent->sceneObject().isTemplate()) {
    // A copy into a template stays an inert template.
    SceneObject& copy = cloneTree(original, true);
    removeRoot(copy);
    copy.transform_->parent_ = parent;
    parent->children_.push_back(copy.transform_);
    return copy;
  }
  Vector3 worldPos = original.transform_->position();
  Quaternion worldRot = original.transform_->rotation();
  SceneObject& copy = cloneTree(original, false);
  attachCopy(copy, parent);
  if (worldPositionStays && !original.isTemplate()) {
    copy.transform_->setPosition(worldPos);
    copy.transform_->setRotation(worldRot);
  }
  activateAfterInstantiate(copy);
  return copy;
}

SceneObject& World::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation, Transform* parent) {
  SceneObject& copy = cloneTree(original, false);
  attachCopy(copy, parent);
  // Placed before activation so onCreate / onEnable already see the final placement.
  copy.transform_->setPosition(position);
  copy.transform_->setRotation(rotation);
  activateAfterInstantiate(copy);
  return copy;
}

// ---- Destruction ------------------------------------------------------------------------------

void World::destroy(Object& object, float delay) {
  if (!Object::isAlive(object.handle())) return;
  // Refused to the caller: once queued, it would throw from the end of every later frame.
  if (dynamic_cast<Transform*>(&object))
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
  if (dying_.count(&object)) return;
  if (auto* so = dynamic_cast<SceneObject*>(&object)) {
    destroyNow(*so);
  } else if (auto* c = dynamic_cast<Component*>(&object)) {
    if (dynamic_cast<Transform*>(c)) throw ArgumentError("A Transform cannot be destroyed on its own; destroy its object.");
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
  std::erase(pendingStarts_, &c);
  std::erase(o.components_, &c);
  free(c);
}

void World::destroyNow(SceneObject& o) {
  // onDisable for the whole tree first, then onDestroy, then release (children first).
  std::vector<SceneObject*> tree;
  std::function<void(SceneObject&)> collect = [&](SceneObject& s) {
    tree.push_back(&s);
    for (Transform* child : s.transform_->children_) collect(child->sceneObject());
  };
  collect(o);
  for (SceneObject* s : tree) {
    dying_.insert(s);
    for (Component* c : s->components_) dying_.insert(c);
  }
  for (SceneObject* s : tree)
    for (Component* c : s->components_) {
      stopAllCoroutines(*c);
      goDormant(*c);
    }
  for (SceneObject* s : tree) s->activeInHierarchy_ = false;
  for (SceneObject* s : tree)
    for (Component* c : s->components_)
      if (c->created_ && !dynamic_cast<Transform*>(c)) PELMORA_GUARD(*c, "onDestroy", c->onDestroy());
  if (Transform* p = o.transform_->parent_)
    std::erase(p->children_, o.transform_);
  else
    removeRoot(o);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it) {
    SceneObject* s = *it;
    for (Component* c : s->components_) std::erase(pendingStarts_, c);
    std::vector<Component*> comps = s->components_;
    s->components_.clear();
    for (Component* c : comps) {
      dying_.erase(c);
      free(*c);
    }
    dying_.erase(s);
    free(*s);
  }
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

// ---- Scenes -----------------------------------------------------------------------------------

Scene& World::createScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name)));
  activeScene_ = scenes_.size() - 1;
  return *scenes_.back();
}

void World::unloadScene(Scene& scene) {
  if (&scene == persistent_.get()) throw ArgumentError("The persistent scene cannot be unloaded.");
  for (SceneObject* o : scene.rootObjects()) destroyNow(*o);
  auto it = std::find_if(scenes_.begin(), scenes_.end(), [&](auto& s) { return s.get() == &scene; });
  if (it == scenes_.end()) return;
  std::size_t idx = static_cast<std::size_t>(it - scenes_.begin());
  scenes_.erase(it);
  if (scenes_.empty()) scenes_.push_back(std::make_unique<Scene>("Untitled"));
  if (activeScene_ >= idx && activeScene_ > 0) --activeScene_;
  if (activeScene_ >= scenes_.size()) activeScene_ = scenes_.size() - 1;
}

std::vector<Scene*> World::loadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : scenes_) out.push_back(s.get());
  return out;
}

void World::forEachObject(const std::function<void(SceneObject&)>& fn, bool includeInactive) const {
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    if (!includeInactive && !o.activeInHierarchy_) return;
    fn(o);
    for (Transform* child : o.transform_->children_) walk(child->sceneObject());
  };
  for (auto& s : scenes_)
    for (SceneObject* o : s->rootObjects()) walk(*o);
  for (SceneObject* o : persistent_->rootObjects()) walk(*o);
}

SceneObject* World::find(std::string_view path) const {
  std::string_view first = path.substr(0, path.find('/'));
  std::string_view rest = first.size() < path.size() ? path.substr(first.size() + 1) : std::string_view{};
  SceneObject* found = nullptr;
  if (rest.empty()) {
    forEachObject(
        [&](SceneObject& o) {
          if (!found && o.name() == path) found = &o;
        },
        false);
    return found;
  }
  auto search = [&](const Scene& s) {
    for (SceneObject* o : s.rootObjects())
      if (o->activeInHierarchy() && o->name() == first)
        if (Transform* t = o->transform().find(rest); t && t->sceneObject().activeInHierarchy()) return &t->sceneObject();
    return static_cast<SceneObject*>(nullptr);
  };
  for (auto& s : scenes_)
    if ((found = search(*s))) return found;
  return search(*persistent_);
}

// ---- Frame loop -------------------------------------------------------------------------------

void World::runPendingStarts() {
  // Starts queued while running starts (objects made in onStart) run in this pass as well.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStarts_);
    std::sort(batch.begin(), batch.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
    std::vector<Ref<Component>> refs(batch.begin(), batch.end());
    for (auto& r : refs) {
      Component* c = r.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (!c->live_ || c->started_) continue;
      c->started_ = true;
      PELMORA_GUARD(*c, "onStart", c->onStart());
      if (c->live_) {
        if (!(c->hookFlags_ & Component::kNoUpdate)) updates_.insert(c);
        if (!(c->hookFlags_ & Component::kNoLateUpdate)) lateUpdates_.insert(c);
      }
    }
  }
}

void World::logHookFailure(Component* c, const char* hook, const char* what) {
  log::error(std::string(c->typeName()) + " on '" + c->objectName() + "' failed in " + hook + ": " + what);
}

void Component::skipHook(std::uint8_t hook) {
  hookFlags_ |= hook;
  if (World* w = worldPtr()) (hook == kNoUpdate ? w->updates_ : w->lateUpdates_).remove(this);
}

template <bool Late>
void World::runUpdates(OrderedList& list) {
  constexpr const char* hook = Late ? "onLateUpdate" : "onUpdate";
  list.beginPass();
  Component* const* items = list.items.data();
  const std::size_t n = list.items.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = items[i];  // nullptr: removed during this pass
    if (!c) continue;
    try {
      if constexpr (Late)
        c->onLateUpdate();
      else
        c->onUpdate();
    } catch (const std::exception& e) {
      if (items[i]) logHookFailure(c, hook, e.what());
    } catch (...) {
      if (items[i]) logHookFailure(c, hook, "unknown error");
    }
  }
  list.endPass();
}

void World::step(double dt) {
  inFrame_ = true;
  time_.advance(dt);
  beginInputFrame();
  runPendingStarts();
  for (auto& [t, s] : systems_) s->onPhysics(*this);
  runUpdates<false>(updates_);
  resumeRoutines(false);
  runInvokes();
  for (auto& [t, s] : systems_) s->onAnimate(*this);
  runUpdates<true>(lateUpdates_);
  for (auto& [t, s] : systems_) s->onLayout(*this);
  for (auto& [t, s] : systems_) s->onRender(*this);
  resumeRoutines(true);
  runDeferredDestruction();
  inFrame_ = false;
}

void World::sendTriggerEnter(SceneObject& o, Collider& other) {
  std::vector<Ref<Component>> comps(o.components_.begin(), o.components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->live_) PELMORA_GUARD(*c, "onTriggerEnter", c->onTriggerEnter(other));
}

void World::sendCollisionEnter(SceneObject& o, const Collision& collision) {
  std::vector<Ref<Component>> comps(o.components_.begin(), o.components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->live_) PELMORA_GUARD(*c, "onCollisionEnter", c->onCollisionEnter(collision));
}

void World::sendPreCull(SceneObject& o, Camera& camera) {
  std::vector<Ref<Component>> comps(o.components_.begin(), o.components_.end());
  for (auto& r : comps)
    if (Component* c = r.get(); c && c->live_) PELMORA_GUARD(*c, "onPreCull", c->onPreCull(camera));
}

void World::beginInputFrame() {
  if (inputSource_)
    input_.beginFrame(*inputSource_);
  else
    input_.beginFrame();
}

// ---- Coroutines -------------------------------------------------------------------------------

CoroutineId World::startCoroutine(Component& owner, Coroutine routine) {
  if (!routine.valid()) return {};
  if (!owner.owner_->activeInHierarchy_) {
    log::warning("Coroutine couldn't be started because the object '" + owner.objectName() + "' is inactive.");
    return {};
  }
  owner.ranRoutine_ = true;
  auto r = std::make_unique<Routine>();
  r->id = CoroutineId{nextRoutineId_++};
  r->owner = &owner;
  r->world = this;
  r->waitFrame = time_.frameCount();
  r->root = routine.release();
  r->root.promise().routine = r.get();
  r->leaf = r->root;
  Routine* raw = r.get();
  routines_.push_back(std::move(r));
  // Runs at once up to its first wait.
  raw->leaf.resume();
  CoroutineId id = raw->id;
  if (raw->finished || raw->root.done()) finish(*raw);
  return id;
}

void World::stopCoroutine(Component& owner, CoroutineId id) {
  for (auto& r : routines_)
    if (r->id == id && r->owner == &owner) r->stopped = true;
}

void World::stopAllCoroutines(const Component& owner) {
  if (!owner.ranRoutine_) return;  // most components never start one
  for (auto& r : routines_)
    if (r->owner == &owner) r->stopped = true;
}

bool World::wakes(Routine& r, bool endOfFrame, std::uint64_t frame) {
  switch (r.wait) {
    case WaitKind::EndOfFrame: return endOfFrame;
    case WaitKind::NextFrame: return !endOfFrame && r.waitFrame < frame;
    case WaitKind::Seconds: return !endOfFrame && r.waitFrame < frame && time_.timeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::SecondsRealtime:
      return !endOfFrame && r.waitFrame < frame && time_.unscaledTimeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::Until:
      if (endOfFrame || r.waitFrame >= frame) return false;
      try {
        return r.until();
      } catch (const std::exception& e) {
        log::error(std::string(r.owner->typeName()) + " on '" + r.owner->objectName() + "' failed in a coroutine: " + e.what());
        r.stopped = true;
        return false;
      }
    case WaitKind::None: break;
  }
  return false;
}

void World::finish(Routine& r) {
  r.finished = true;
  if (auto err = r.root.promise().error) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      log::error(std::string(r.owner->typeName()) + " on '" + r.owner->objectName() + "' failed in a coroutine: " + e.what());
    } catch (...) {
      log::error(std::string(r.owner->typeName()) + " on '" + r.owner->objectName() + "' failed in a coroutine: unknown error");
    }
  }
}

void World::resumeRoutines(bool endOfFrame) {
  // Most frames nobody waits for the end of the frame: skip that pass.
  if (endOfFrame) {
    if (endOfFrameWaits_ == 0) return;
    endOfFrameWaits_ = 0;
  }
  const std::uint64_t frame = time_.frameCount();
  const std::size_t n = routines_.size();
  std::size_t ended = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A resume jumps into a frame: fetch a later sequence's frame now, since the processor cannot
    // run ahead through the jump on its own. (Fetching owners too measured slower.)
    if (i + 8 < n) __builtin_prefetch(routines_[i + 8]->leaf.address());
    Routine* r = routines_[i].get();
    if (r->stopped || r->finished) {
      ++ended;
      continue;
    }
    // Most sequences wait for the next frame; the other waits are decided out of line.
    const bool wake = r->wait == WaitKind::NextFrame ? !endOfFrame && r->waitFrame < frame : wakes(*r, endOfFrame, frame);
    if (!wake) continue;
    r->wait = WaitKind::None;
    r->waitFrame = frame;
    r->leaf.resume();
    if (r->finished) [[unlikely]] {  // set by the root frame's final suspend
      finish(*r);
      ++ended;
    }
  }
  // Drop finished and stopped sequences (destroying a frame also destroys its nested frames).
  if (ended > 0) {
    std::erase_if(routines_, [](const std::unique_ptr<Routine>& r) {
      if (!(r->finished || r->stopped)) return false;
      if (r->root) r->root.destroy();
      return true;
    });
  }
}

void detail::WaitAwaiter::suspendSlow(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  World* w = r ? r->world : nullptr;
  if (!w) return;
  r->wait = kind;
  r->waitFrame = w->time().frameCount();
  if (kind == WaitKind::EndOfFrame) w->noteEndOfFrameWait();
  if (kind == WaitKind::Seconds || kind == WaitKind::SecondsRealtime)
    r->wakeAt = w->now(kind == WaitKind::SecondsRealtime) + seconds;
  r->leaf = h;
}

void detail::UntilAwaiter::await_suspend(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  World* w = r ? r->world : nullptr;
  if (!w) return;
  r->wait = WaitKind::Until;
  r->waitFrame = w->time().frameCount();
  r->until = std::move(until);
  r->leaf = h;
}

std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.routine) p.routine->leaf = p.continuation;
    return p.continuation;
  }
  if (p.routine) p.routine->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.routine = parent.promise().routine;
  child.continuation = parent;
  if (child.routine) child.routine->leaf = handle_;
  return handle_;
}

void Coroutine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

// ---- Invoke -----------------------------------------------------------------------------------

void World::addInvoke(Component& owner, std::string method, double delay, double interval, bool repeating) {
  const TypeInfo* info = owner.typeInfo();
  if (!info || !info->findMethod(method))
    throw ArgumentError("Trying to invoke method " + std::string(owner.typeName()) + "." + method + " couldn't be called.");
  invokes_.push_back({Ref<Component>(owner), std::move(method), time_.timeAsDouble() + std::max(0.0, delay),
                      std::max(0.0, interval), repeating});
}

void World::cancelInvoke(const Component& owner, std::string_view method) {
  for (auto& inv : invokes_)
    if (inv.owner.get() == &owner && (method.empty() || inv.method == method)) inv.owner = nullptr;
}

bool World::isInvoking(const Component& owner, std::string_view method) const {
  for (auto& inv : invokes_)
    if (inv.owner.get() == &owner && (method.empty() || inv.method == method)) return true;
  return false;
}

void World::runInvokes() {
  const double now = time_.timeAsDouble();
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = invokes_[i].owner.get();
    if (!c || invokes_[i].due > now + 1e-9) continue;
    std::string method = invokes_[i].method;
    if (invokes_[i].repeating) {
      // A zero interval would fire forever within one frame; once per frame at most.
      invokes_[i].due += invokes_[i].interval > 0 ? invokes_[i].interval : 0;
      if (invokes_[i].interval <= 0) invokes_[i].due = now + 1e-6;
    } else {
      invokes_[i].owner = nullptr;
    }
    PELMORA_GUARD(*c, "an invoked method", c->callMethod(method));
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return !inv.owner; });
}

// ---- Component / SceneObject / Scene members that need the world --------------------------------

Component::Component(const Component& other) : Object(other) {}

Component::~Component() = default;

Transform& Component::transform() const { return owner_->transform(); }

const std::string& Component::objectName() const {
  static const std::string none = "(detached)";
  return owner_ ? owner_->name() : none;
}

void Component::setEnabled(bool value) {
  if (!owner_) {
    enabled_ = value;
    return;
  }
  world().onEnabledChanged(*this, value);
}

const TypeInfo* Component::typeInfo() const { return TypeRegistry::instance().find(std::type_index(typeid(*this))); }

std::string_view Component::typeName() const {
  if (const TypeInfo* info = typeInfo()) return info->name;
  static thread_local std::string demangled;
  int status = 0;
  char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
  demangled = status == 0 && name ? name : typeid(*this).name();
  std::free(name);
  return demangled;
}

CoroutineId Component::startCoroutine(Coroutine routine) { return world().startCoroutine(*this, std::move(routine)); }
void Component::stopCoroutine(CoroutineId id) { world().stopCoroutine(*this, id); }
void Component::stopAllCoroutines() { world().stopAllCoroutines(*this); }
void Component::invoke(std::string_view method, float delay) {
  world().addInvoke(*this, std::string(method), delay, 0, false);
}
void Component::invokeRepeating(std::string_view method, float first, float interval) {
  world().addInvoke(*this, std::string(method), first, interval, true);
}
void Component::cancelInvoke() { world().cancelInvoke(*this, {}); }
void Component::cancelInvoke(std::string_view method) {
  if (!method.empty()) world().cancelInvoke(*this, method);
}
bool Component::isInvoking(std::string_view method) const { return world().isInvoking(*this, method); }

void Component::callMethod(std::string_view method) {
  const TypeInfo* info = typeInfo();
  const MethodFn* fn = info ? info->findMethod(method) : nullptr;
  if (!fn) throw ArgumentError("The component " + std::string(typeName()) + " has no method named '" + std::string(method) + "'.");
  (*fn)(*this, MethodArg{});
}

SceneObject::SceneObject(World& world, std::string name) {
  setName(std::move(name));
  (void)world;
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31) throw ArgumentOutOfRangeError("A layer must be between 0 and 31, not " + std::to_string(layer) + ".");
  layer_ = layer;
}

void SceneObject::setActive(bool value) { world().onActiveChanged(*this, value); }

Component& SceneObject::attach(std::unique_ptr<Component> c) { return world().attachComponent(*this, std::move(c)); }

Component* SceneObject::getComponentByTypeName(std::string_view typeName) const {
  for (Component* c : components_)
    if (c->typeName() == typeName) return c;
  return nullptr;
}

std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_)
    if (SceneObject* o = r.get()) out.push_back(o);
  return out;
}

}  // namespace engine

PELMORA_COMPONENT(engine::Transform, "Transform") {}
