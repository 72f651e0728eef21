// Scenes: the Scene class and the world's list of loaded scenes, their roots, the persistent
// scene, and finding objects across them. Loading a scene file is in SceneFile.cpp.
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

// Entries whose Ref gives null are left out. The result is a snapshot, so unloadScene can destroy
// these objects without disturbing its own loop.
std::vector<SceneObject*> Scene::rootObjects() const {
  std::vector<SceneObject*> out;
  out.reserve(roots_.size());
  for (auto& r : roots_)
    if (SceneObject* o = r.get()) out.push_back(o);
  return out;
}

void World::removeRoot(SceneObject& o) {
  // A root is listed only in its own scene (templates in the template list).
  detail::Hierarchy::removeRoot(o.scene_ ? *o.scene_ : *templates_, o);
}

// Changes only the scene pointers of the tree. Root lists are the caller's job, and removeRoot
// must come first because it finds the list through the old scene_.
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
  detail::Hierarchy::addRoot(*persistent_, o);
}

Scene& World::createScene(std::string name) {
  scenes_.push_back(std::make_unique<Scene>(std::move(name)));
  // The new scene becomes the active one, where createObject puts objects that have no parent.
  activeScene_ = scenes_.size() - 1;
  return *scenes_.back();
}

void World::unloadScene(Scene& scene) {
  if (&scene == persistent_.get()) throw ArgumentError("The persistent scene cannot be unloaded.");
  for (SceneObject* o : scene.rootObjects()) destroyNow(*o);
  // Objects of the scene moved into a template go with it too: nothing may keep pointing at it.
  std::vector<Ref<SceneObject>> inside;
  std::function<void(SceneObject&)> find = [&](SceneObject& o) {
    if (o.scene_ == &scene) {
      inside.emplace_back(o);
      return;
    }
    for (Transform* child : o.transform_->children_) find(child->sceneObject());
  };
  for (SceneObject* t : templates_->rootObjects()) find(*t);
  for (const Ref<SceneObject>& o : inside)  // a hook may have destroyed the next one
    if (o) destroyNow(*o);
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
    if (o.isTemplate() || (!includeInactive && !o.activeInHierarchy_)) return;  // templates: inert data
    fn(o);
    for (Transform* child : o.transform_->children_) walk(child->sceneObject());
  };
  for (auto& s : scenes_)
    for (SceneObject* o : s->rootObjects()) walk(*o);
  for (SceneObject* o : persistent_->rootObjects()) walk(*o);
}

SceneObject* World::find(std::string_view path) const {
  // "Arm/Hand/Ring" splits into "Arm" and "Hand/Ring". A name without a slash matches at any
  // depth, while a longer path must start at a root.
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
    // A root with the right name but without the rest of the path does not end the search, as a
    // later root of the same name may still match.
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

}  // namespace engine

}  // namespace pelmora
