// Copies of scene objects and templates, with references inside the copy remapped to the copy.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/core/detail/CopyRecipe.h"
#include "engine/core/detail/Hierarchy.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

// ---- Instantiation ----------------------------------------------------------------------------

void World::writeRecipe(const SceneObject& src, std::uint32_t parent, detail::CopyRecipe& recipe) {
  const auto at = static_cast<std::uint32_t>(recipe.nodes.size());
  recipe.nodes.push_back({&src, parent, static_cast<std::uint32_t>(src.components_.size() - 1),
                          static_cast<std::uint32_t>(src.transform_->children_.size()),
                          detail::Hierarchy::shapeOf(src)});
  for (std::size_t i = 1; i < src.components_.size(); ++i) {  // [0] is the Transform
    const Component& sc = *src.components_[i];
    const TypeInfo* info = sc.typeInfo();
    if (!info || !info->clone)
      throw ArgumentError("Cannot copy '" + src.name() + "': its component " + std::string(sc.typeName()) +
                          " is not a registered copyable type.");
    recipe.parts.push_back({&sc, info, info->clone});
    recipe.remaps = recipe.remaps || info->holdsReferences();
  }
  for (Transform* child : src.transform_->children_) writeRecipe(child->sceneObject(), at, recipe);
}

bool World::keptShape(const detail::CopyRecipe& recipe) {
  // Parents come before their children, and an object that left changed its parent's count: the
  // walk stops at the first change, before it could reach an object that is gone.
  for (const detail::CopyRecipe::Node& n : recipe.nodes)
    if (detail::Hierarchy::shapeOf(*n.source) != n.shape) return false;
  return true;
}

const detail::CopyRecipe& World::recipeFor(const SceneObject& original, detail::CopyRecipe& scratch) {
  // A copy made while another is being made (from a copy constructor) leaves kept recipes alone:
  // the outer copy is still reading one.
  if (!original.isTemplate() || copying_ > 0) {
    scratch.clear();
    writeRecipe(original, detail::CopyRecipe::kNoParent, scratch);
    return scratch;
  }
  std::unique_ptr<detail::CopyRecipe>& kept = original.copyRecipe_;
  if (!kept || !keptShape(*kept)) {
    auto fresh = std::make_unique<detail::CopyRecipe>();
    writeRecipe(original, detail::CopyRecipe::kNoParent, *fresh);
    kept = std::move(fresh);
  } else {
#ifndef NDEBUG
    // A change of shape the tree did not count would copy from freed objects: check every use.
    scratch.clear();
    writeRecipe(original, detail::CopyRecipe::kNoParent, scratch);
    if (scratch.nodes != kept->nodes || scratch.parts != kept->parts) {
      std::fprintf(stderr, "A kept copy recipe for '%s' is stale: a change of its tree was not counted.\n",
                   original.name().c_str());
      std::abort();
    }
#endif
  }
  return *kept;
}

SceneObject& World::copyFrom(const detail::CopyRecipe& recipe, CopyPlan& plan, bool asTemplate,
                             Scene* scene) {
  auto& made = plan.made;
  made.clear();
  const detail::CopyRecipe::Part* part = recipe.parts.data();
  // Read once: as far as the compiler knows, the stores below may change it.
  const bool remaps = recipe.remaps;
  for (const detail::CopyRecipe::Node& n : recipe.nodes) {
    const SceneObject& src = *n.source;
    SceneObject& o = makeObject(src.name(), src.transform_, asTemplate, n.components + 1, src.tag_);
    o.scene_ = scene;  // set here, so attaching the copy needs no second walk of it
    o.layer_ = src.layer_;
    o.activeSelf_ = src.activeSelf_;
    o.transform_->enabled_ = src.transform_->enabled_;
    o.transform_->children_.reserve(n.children);
    // Whether it goes live is recorded as the copy is made, so activating needs no walk of it.
    bool live = !asTemplate;
    if (n.parent != detail::CopyRecipe::kNoParent) {
      const auto& [parent, parentLive] = made[n.parent];
      detail::Hierarchy::addChild(*parent->transform_, *o.transform_);
      live = parentLive;
    } else if (asTemplate) {
      detail::Hierarchy::addRoot(*templates_, o);
    }
    for (const auto* end = part + n.components; part != end; ++part) {
      const Component& sc = *part->source;
      Component& c = own(std::unique_ptr<Component>(part->clone(sc)));
      c.enabled_ = sc.enabled_;
      c.typeInfo_ = part->type;  // a registered copy has the original's type
      c.typeLooked_ = true;
      detail::Hierarchy::addComponent(o, c, nextOrder_++, part->type->defaultHooks);
      if (remaps && part->type->holdsReferences()) plan.toRemap.emplace_back(&c, part->type);
    }
    live = live && o.activeSelf_;
    if (live) listHookedComponents(o, plan.liveComponents);
    made.emplace_back(&o, live);
  }
  return *made.front().first;
}

void World::pairCopies(const detail::CopyRecipe& recipe, CopyPlan& plan) {
  // The copy's nodes are the recipe's, in its order, each with its components in the original's.
  for (std::size_t i = 0; i < recipe.nodes.size(); ++i) {
    const SceneObject& src = *recipe.nodes[i].source;
    SceneObject& copy = *plan.made[i].first;
    plan.copies.emplace_back(&src, &copy);
    for (std::size_t k = 0; k < src.components_.size(); ++k)
      plan.copies.emplace_back(src.components_[k], copy.components_[k]);
  }
}

void World::activateAfterInstantiate(SceneObject& copy) {
  // Taken out of the scratch plan: the hooks this runs may make copies of their own.
  auto nodes = std::move(copyScratch_.made);
  std::vector<Activating> comps = std::move(copyScratch_.liveComponents);
  const Transform* parent = copy.transform_->parent_;
  if (!parent || parent->sceneObject().activeInHierarchy_) {
    for (const auto& [o, live] : nodes)
      if (live) goLiveNode(*o);
    createThenEnable(comps);
  }
  nodes.clear();
  comps.clear();
  copyScratch_.made = std::move(nodes);
  copyScratch_.liveComponents = std::move(comps);
}

SceneObject& World::cloneTree(const SceneObject& original, bool asTemplate, Scene* scene) {
  // Both taken for this copy: a copy constructor may make copies of its own.
  CopyPlan plan = std::move(copyScratch_);
  plan.copies.clear();
  plan.toRemap.clear();
  plan.liveComponents.clear();
  std::unique_ptr<detail::CopyRecipe> scratch = std::move(recipeScratch_);
  if (!scratch) scratch = std::make_unique<detail::CopyRecipe>();
  const detail::CopyRecipe& recipe = recipeFor(original, *scratch);
  if (loadBudget_ && loadBudget_->made + recipe.nodes.size() > kMaxObjectsPerLoad) {
    // Refused before anything is made; once over, every later copy of the load is refused too.
    loadBudget_->exceeded = true;
    recipeScratch_ = std::move(scratch);
    copyScratch_ = std::move(plan);
    throw AssetError(loadBudget_->file + ": copying \"" + original.name() + "\" would make more than " +
                     std::to_string(kMaxObjectsPerLoad) + " objects while the scene loads");
  }
  if (loadBudget_) loadBudget_->made += recipe.nodes.size();
  struct Copying {
    int& depth;
    explicit Copying(int& d) : depth(++d) {}
    ~Copying() { --depth; }
  } copying(copying_);
  SceneObject& copy = copyFrom(recipe, plan, asTemplate, scene);
  copy.setName(original.name() + " (Clone)");
  if (!plan.toRemap.empty()) {
    // References that point into the original tree now point into the copy. Most templates hold
    // none, so the table of originals and their copies is only made here, when one does.
    pairCopies(recipe, plan);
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
  recipeScratch_ = std::move(scratch);
  copyScratch_ = std::move(plan);
  return copy;
}

Scene* World::sceneFor(Transform* parent) { return parent ? parent->sceneObject().scene_ : &activeScene(); }

void World::attachCopy(SceneObject& copy, Transform* parent) {
  if (parent)
    detail::Hierarchy::addChild(*parent, *copy.transform_);
  else
    detail::Hierarchy::addRoot(activeScene(), copy);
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
  detail::SlotScope scope(presence_.slots);
  if (parent && parent->sceneObject().isTemplate()) {
    // A copy into a template stays an inert template.
    SceneObject& copy = cloneTree(original, true, nullptr);
    removeRoot(copy);
    detail::Hierarchy::addChild(*parent, *copy.transform_);
    return Ref<SceneObject>(copy);
  }
  // Taken before activation: a hook it runs may destroy the copy at once.
  Ref<SceneObject> copy(prepareCopy(original, parent, worldPositionStays));
  activateAfterInstantiate(*copy);
  return copy;
}

Ref<SceneObject> World::instantiate(const SceneObject& original, Vector3 position, Quaternion rotation,
                                    Transform* parent) {
  detail::SlotScope scope(presence_.slots);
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
  detail::SlotScope scope(presence_.slots);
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

}  // namespace pelmora
