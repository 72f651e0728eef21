// Scene objects: how the world makes them (one path for new objects, templates and copies) and
// the SceneObject members.
#include "engine/core/SceneObject.h"

#include <mutex>
#include <unordered_set>

#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/core/detail/CopyRecipe.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

namespace {
// Looks tags up by view, so asking for one makes no string.
struct TagHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
}  // namespace

// Here, beside makeObject (its one caller), where the recipe it may keep is a complete type.
inline SceneObject::SceneObject(const std::string& name, const std::string* tag, const Transform* placement)
    : Object(name), transform_(&ownTransform_), tag_(tag), ownTransform_(placement) {}

const std::string& SceneObject::internTag(std::string_view tag) {
  // Nodes never move, so what an object points at stays put as tags are added. Shared by the
  // worlds of every thread; new tags are rare (objects copy the pointer), so a lock is cheap.
  static std::mutex lock;
  static std::unordered_set<std::string, TagHash, std::equal_to<>> tags;
  std::lock_guard<std::mutex> hold(lock);
  auto it = tags.find(tag);
  if (it == tags.end()) it = tags.emplace(tag).first;
  return *it;
}

const std::string& SceneObject::untagged() {
  static const std::string& tag = internTag("Untagged");
  return tag;
}

SceneObject& World::makeObject(const std::string& name, const Transform* placement, bool asTemplate,
                               std::size_t components, const std::string* tag) {
  SceneObject& o = own(
      std::unique_ptr<SceneObject>(new SceneObject(name, tag ? tag : &SceneObject::untagged(), placement)));
  Transform& t = *o.transform_;
  t.world_ = this;  // owned with its object, not on its own: freeing it alone does nothing
  // A Transform has no hooks of its own: nothing to create, start or call each frame, so it never
  // waits in the start queue or sits in the per-frame lists.
  t.created_ = !asTemplate;
  t.started_ = true;
  o.components_.reserve(components);
  detail::Hierarchy::addComponent(o, t, nextOrder_++, Component::defaultHooksOf<Transform>());
  o.activeInHierarchy_ = false;
  return o;
}

void World::linkChild(SceneObject& o, Transform& parent) {
  detail::Hierarchy::addChild(parent, *o.transform_);
}

SceneObject& World::createObject(std::string name, Transform* parent) {
  detail::SlotScope scope(presence_.slots);
  SceneObject& o = makeObject(name, nullptr, false);
  if (parent && !parent->sceneObject().isTemplate()) {
    o.scene_ = parent->sceneObject().scene_;
    linkChild(o, *parent);
    o.activeInHierarchy_ = parent->sceneObject().activeInHierarchy_;
  } else {
    o.scene_ = &activeScene();
    o.activeInHierarchy_ = true;
    detail::Hierarchy::addRoot(activeScene(), o);
  }
  return o;
}

SceneObject& World::createTemplateObject(std::string name, Transform* parent) {
  detail::SlotScope scope(presence_.slots);
  SceneObject& o = makeObject(name, nullptr, true);
  o.scene_ = nullptr;  // templates never run hooks
  if (parent)
    linkChild(o, *parent);
  else
    detail::Hierarchy::addRoot(*templates_, o);
  return o;
}

SceneObject::~SceneObject() = default;

void SceneObject::setLayer(int layer) {
  if (layer < 0 || layer > 31)
    throw ArgumentOutOfRangeError("A layer must be between 0 and 31, not " + std::to_string(layer) + ".");
  layer_ = layer;
}

void SceneObject::setActive(bool value) { world().onActiveChanged(*this, value); }

Component& SceneObject::attach(std::unique_ptr<Component> c, std::uint8_t defaultHooks) {
  return world().attachComponent(*this, std::move(c), defaultHooks);
}

Component* SceneObject::getComponentByTypeName(std::string_view typeName) const {
  for (Component* c : components_)
    if (c->typeName() == typeName) return c;
  return nullptr;
}

}  // namespace engine

}  // namespace pelmora
