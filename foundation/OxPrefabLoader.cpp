// Template instantiation with a clean local placement under a parent.
#include "foundation/OxPrefabLoader.h"

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

using engine::Ref;
using engine::SceneObject;
using engine::Transform;

bool OxPrefabLoader::attach(SceneObject& copy, Transform* parent) {
  // With no parent the copy keeps the placement it was instantiated with; the reset below applies
  // only to attached copies.
  if (!parent) return true;
  // Taken before setParent so the check after it can tell whether the copy survived; `t` belongs
  // to the copy and must not be used once it is gone.
  Ref<SceneObject> alive(copy);
  Transform& t = copy.transform();
  t.setParent(parent, true);
  if (!alive) return false;
  // Must follow setParent, which rewrites the local values to hold the world placement: under an
  // unrotated, unscaled parent at (5, 0, 0), a copy at the origin gets local (-5, 0, 0), and
  // zeroing it puts the copy on the parent.
  t.setLocalPosition(engine::Vector3::zero());
  t.setLocalRotation(engine::Quaternion::identity());
  t.setLocalScale(engine::Vector3::one());
  return true;
}

SceneObject& OxPrefabLoader::requiredTemplate(const Ref<SceneObject>& go) {
  if (SceneObject* o = go.get()) return *o;
  throw engine::MissingReferenceError("OxPrefabLoader.Instantiate: the template to copy is missing.");
}

engine::World& OxPrefabLoader::worldFor(Transform* parent) {
  return parent ? parent->world() : engine::World::require();
}

Ref<SceneObject> OxPrefabLoader::Instantiate(Ref<SceneObject> go, Ref<SceneObject> parent) {
  SceneObject* p = parent.get();
  return Instantiate(go, p ? Ref<Transform>(p->transform()) : Ref<Transform>());
}

Ref<SceneObject> OxPrefabLoader::Instantiate(Ref<SceneObject> go, Ref<Transform> parent) {
  SceneObject& templ = requiredTemplate(go);
  // Copied by value before instantiating, so the rename below does not need the template to still
  // exist.
  std::string name = templ.name();
  Ref<SceneObject> copy =
      templ.world().instantiate(templ, engine::Vector3::zero(), engine::Quaternion::identity());
  if (!copy || !attach(*copy, parent.get())) return {};
  copy->setName(std::move(name));
  return copy;
}

Ref<SceneObject> OxPrefabLoader::Instantiate(std::string_view resourceName, Ref<SceneObject> parent) {
  SceneObject* p = parent.get();
  // The parent's world supplies both template and copy, so the two can be joined.
  engine::World& world = worldFor(p ? &p->transform() : nullptr);
  SceneObject* templ = world.assets().loadTemplate(resourceName);
  if (!templ) {
    engine::log::error("Resource not found (" + std::string(resourceName) + ")");
    return {};
  }
  Ref<SceneObject> copy = world.instantiate(*templ, engine::Vector3::zero(), engine::Quaternion::identity());
  if (!copy || !attach(*copy, p ? &p->transform() : nullptr)) return {};
  return copy;
}

}  // namespace pelmora
