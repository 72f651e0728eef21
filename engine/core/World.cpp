// The world: objects and components, their activation, scenes, and the members of Component,
// SceneObject and Scene that need the world. The frame loop, coroutines, instantiation and
// destruction live beside it (FrameLoop.cpp, Coroutines.cpp, Instantiation.cpp, Destruction.cpp).
#include "engine/core/World.h"

#include <cxxabi.h>

#include <algorithm>
#include <mutex>
#include <typeinfo>

#include "engine/core/Assets.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/WorldInternals.h"

namespace engine {

namespace {
World*& currentWorld() {
  static World* w = nullptr;
  return w;
}
}  // namespace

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

void World::free(Object& o) {
  auto it = ownedIndex_.find(&o);
  if (it == ownedIndex_.end()) return;
  if (updates_.iterating || lateUpdates_.iterating) freedInPass_.push_back(&o);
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

void World::logHookFailure(const Component& c, std::string_view hook, std::string_view what) {
  log::error(std::string(c.typeName()) + " on '" + c.objectName() + "' failed in " + std::string(hook) +
             ": " + std::string(what));
}

void World::guarded(Component& c, const char* hook, const std::function<void()>& fn) {
  PELMORA_GUARD(c, hook, fn());
}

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
        if (Transform* t = o->transform().find(rest); t && t->sceneObject().activeInHierarchy())
          return &t->sceneObject();
    return static_cast<SceneObject*>(nullptr);
  };
  for (auto& s : scenes_)
    if ((found = search(*s))) return found;
  return search(*persistent_);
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

const TypeInfo* Component::typeInfo() const {
  return TypeRegistry::instance().find(std::type_index(typeid(*this)));
}

std::string_view Component::typeName() const {
  if (const TypeInfo* info = typeInfo()) return info->name;
  // One demangled name per type, kept for the process: a view of it stays valid whatever is
  // asked next (map nodes never move).
  static std::mutex lock;
  static std::unordered_map<std::type_index, std::string> names;
  std::lock_guard<std::mutex> guard(lock);
  auto [it, added] = names.try_emplace(std::type_index(typeid(*this)));
  if (added) {
    int status = 0;
    char* name = abi::__cxa_demangle(typeid(*this).name(), nullptr, nullptr, &status);
    it->second = status == 0 && name ? name : typeid(*this).name();
    std::free(name);
  }
  return it->second;
}

CoroutineId Component::startCoroutine(Coroutine routine) {
  return world().startCoroutine(*this, std::move(routine));
}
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
  if (!fn)
    throw ArgumentError("The component " + std::string(typeName()) + " has no method named '" +
                        std::string(method) + "'.");
  (*fn)(*this, MethodArg{});
}

SceneObject::SceneObject(World& world, std::string name) {
  setName(std::move(name));
  (void)world;
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31)
    throw ArgumentOutOfRangeError("A layer must be between 0 and 31, not " + std::to_string(layer) + ".");
  layer_ = layer;
}

void SceneObject::setActive(bool value) { world().onActiveChanged(*this, value); }

Component& SceneObject::attach(std::unique_ptr<Component> c) {
  return world().attachComponent(*this, std::move(c));
}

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
