// Copies of scene objects and templates, with references inside the copy remapped to the copy.
#include <algorithm>
#include <functional>

#include "engine/core/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

namespace engine {

// ---- Instantiation ----------------------------------------------------------------------------

SceneObject& World::copyTree(const SceneObject& src, Transform* parent, CopyPlan& plan, bool asTemplate,
                             Scene* scene, bool live) {
  SceneObject& o = makeObject(src.name(), src.transform_, asTemplate, src.components_.size(), &src.tag_);
  o.scene_ = scene;  // set here, so attaching the copy needs no second walk of it
  if (parent)
    linkChild(o, *parent);
  else if (asTemplate)
    templates_->roots_.push_back(Ref<SceneObject>(o));
  o.layer_ = src.layer_;
  o.activeSelf_ = src.activeSelf_;
  o.transform_->children_.reserve(src.transform_->children_.size());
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
    c.typeInfo_ = info;  // a registered copy has the original's type
    c.typeLooked_ = true;
    c.hookFlags_ = info->defaultHooks;  // the hooks its type leaves alone are not called
    o.components_.push_back(&c);
    if (info->holdsReferences()) plan.toRemap.emplace_back(&c, info);
  }
  // Recorded as the copy is made, so activating it needs no second walk of it.
  live = live && o.activeSelf_;
  if (live) {
    plan.liveNodes.push_back(&o);
    listHookedComponents(o, plan.liveComponents);
  }
  for (Transform* child : src.transform_->children_)
    copyTree(child->sceneObject(), o.transform_, plan, asTemplate, scene, live);
  return o;
}

void World::pairCopies(const SceneObject& src, SceneObject& copy, CopyPlan& plan) {
  // copyTree makes the copy node for node and component for component in the original's order.
  plan.copies.emplace_back(&src, &copy);
  for (std::size_t i = 0; i < src.components_.size(); ++i)
    plan.copies.emplace_back(src.components_[i], copy.components_[i]);
  const auto& from = src.transform_->children_;
  const auto& to = copy.transform_->children_;
  for (std::size_t i = 0; i < from.size(); ++i)
    pairCopies(from[i]->sceneObject(), to[i]->sceneObject(), plan);
}

void World::activateAfterInstantiate(SceneObject& copy) {
  // Taken out of the scratch plan: the hooks this runs may make copies of their own.
  std::vector<SceneObject*> nodes = std::move(copyScratch_.liveNodes);
  std::vector<Activating> comps = std::move(copyScratch_.liveComponents);
  const Transform* parent = copy.transform_->parent_;
  if (!parent || parent->sceneObject().activeInHierarchy_) {
    for (SceneObject* o : nodes) goLiveNode(*o);
    createThenEnable(comps);
  }
  nodes.clear();
  comps.clear();
  copyScratch_.liveNodes = std::move(nodes);
  copyScratch_.liveComponents = std::move(comps);
}

SceneObject& World::cloneTree(const SceneObject& original, bool asTemplate, Scene* scene) {
  CopyPlan plan = std::move(copyScratch_);
  plan.copies.clear();
  plan.toRemap.clear();
  plan.liveNodes.clear();
  plan.liveComponents.clear();
  SceneObject& copy = copyTree(original, nullptr, plan, asTemplate, scene, !asTemplate);
  copy.setName(original.name() + " (Clone)");
  if (!plan.toRemap.empty()) {
    // References that point into the original tree now point into the copy. Most templates hold
    // none, so the table of originals and their copies is only made here, when one does.
    pairCopies(original, copy, plan);
    auto& copies = plan.copies;
    std::sort(copies.begin(), copies.end(),
              [](const auto& a, const auto& b) { return std::less<>{}(a.first, b.first); });
    RemapFn remap = [&copies](Object* o) -> Object* {
      auto it = std::lower_bound(copies.begin(), copies.end(), o, [](const auto& e, const Object* key) {
        return std::less<>{}(e.first, key);
      });
      return it != copies.end() && it->first == o ? it->second : o;
    };
    for (auto& entry : plan.toRemap) {
      Component& c = *entry.first;  // not a structured binding: lambdas of clang 14 cannot take one
      entry.second->forEachField([&](const FieldInfo& f) {
        if (f.remap) f.remap(c, remap);
      });
    }
  }
  copyScratch_ = std::move(plan);
  return copy;
}

Scene* World::sceneFor(Transform* parent) { return parent ? parent->sceneObject().scene_ : &activeScene(); }

void World::attachCopy(SceneObject& copy, Transform* parent) {
  if (parent) {
    copy.transform_->parent_ = parent;
    parent->children_.push_back(copy.transform_);
  } else {
    addRoot(activeScene(), copy);
  }
}

SceneObject& World::prepareCopy(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  const bool keepPlacement = worldPositionStays && !original.isTemplate();
  Vector3 worldPos;
  Quaternion worldRot;
  if (keepPlacement) {
    worldPos = original.transform_->position();
    worldRot = original.transform_->rotation();
  }
  SceneObject& copy = cloneTree(original, false, sceneFor(parent));
  attachCopy(copy, parent);
  if (keepPlacement) {
    copy.transform_->setPosition(worldPos);
    copy.transform_->setRotation(worldRot);
  }
  return copy;
}

Ref<SceneObject> World::instantiate(const SceneObject& original, Transform* parent, bool worldPositionStays) {
  if (parent && parent->sceneObject().isTemplate()) {
    // A copy into a template stays an inert template.
    SceneObject& copy = cloneTree(original, true, nullptr);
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
  SceneObject& copy = cloneTree(original, false, sceneFor(parent));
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
