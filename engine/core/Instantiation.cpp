// Copies of scene objects and templates, with references inside the copy remapped to the copy.
#include "engine/core/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

namespace engine {

// ---- Instantiation ----------------------------------------------------------------------------

SceneObject& World::copyTree(const SceneObject& src, Transform* parent,
                             std::unordered_map<const Object*, Object*>& map, bool asTemplate) {
  SceneObject& o = makeObject(src.name(), src.transform_, asTemplate);
  if (parent)
    linkChild(o, *parent);
  else if (asTemplate)
    templates_->roots_.push_back(Ref<SceneObject>(o));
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
  for (Transform* child : src.transform_->children_)
    copyTree(child->sceneObject(), o.transform_, map, asTemplate);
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

SceneObject& World::prepareCopy(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  Vector3 worldPos = original.transform_->position();
  Quaternion worldRot = original.transform_->rotation();
  SceneObject& copy = cloneTree(original, false);
  attachCopy(copy, parent);
  if (worldPositionStays && !original.isTemplate()) {
    copy.transform_->setPosition(worldPos);
    copy.transform_->setRotation(worldRot);
  }
  return copy;
}

Ref<SceneObject> World::instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  if (parent && parent->sceneObject().isTemplate()) {
    // A copy into a template stays an inert template.
    SceneObject& copy = cloneTree(original, true);
    removeRoot(copy);
    copy.transform_->parent_ = parent;
    parent->children_.push_back(copy.transform_);
    return Ref<SceneObject>(copy);
  }
  // Taken before activation: a hook it runs may destroy the copy at once.
  Ref<SceneObject> copy(prepareCopy(original, parent, worldPositionStays));
  activateAfterInstantiate(*copy);
  return copy;
}

Ref<SceneObject> World::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                    Transform* parent) {
  SceneObject& copy = cloneTree(original, false);
  attachCopy(copy, parent);
  // Placed before activation so onCreate / onEnable already see the final placement.
  copy.transform_->setPosition(position);
  copy.transform_->setRotation(rotation);
  Ref<SceneObject> ref(copy);
  activateAfterInstantiate(copy);
  return ref;
}

Ref<Component> World::instantiateComponent(const Component& component, Transform* parent,
                                           bool worldPositionStays) {
  const SceneObject& src = component.sceneObject();
  // The matching component sits at the same index in the copy.
  std::size_t index = 0;
  for (; index < src.components_.size(); ++index)
    if (src.components_[index] == &component) break;
  if (parent && parent->sceneObject().isTemplate()) {
    Ref<SceneObject> copy = instantiate(src, parent, worldPositionStays);
    return Ref<Component>(copy->components_[index]);
  }
  SceneObject& copy = prepareCopy(src, parent, worldPositionStays);
  Ref<Component> result(copy.components_[index]);
  activateAfterInstantiate(copy);
  return result;
}

}  // namespace engine
