// Material instances of a renderer and its scene-file registration.
#include "engine/render/MeshRenderer.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/RenderSystem.h"

namespace pelmora {

namespace engine {

// Tracks which materials a renderer draws with and which of them it owns. materials_ is the list
// in drawing order, and its entries refer either to shared materials or to copies held in
// instances_. instanceAt swaps a shared entry for an owned copy, and setSharedMaterials frees
// copies that have dropped out of the list. Enabling and disabling add the renderer to the
// RenderSystem and take it out.
MeshRenderer::MeshRenderer(const MeshRenderer& other) : Component(other), materials_(other.materials_) {
  if (other.instances_.empty()) return;  // the usual case: shared materials only
  for (auto& ref : materials_) {
    if (other.ownsInstance(ref.get())) {
      instances_.push_back(std::make_unique<Material>(*ref.get()));
      // The name is read before the next line points ref at the copy.
      instances_.back()->setName(ref->name());
      ref = Ref<Material>(instances_.back().get());
    }
  }
}

bool MeshRenderer::ownsInstance(const Material* m) const {
  if (m == nullptr) return false;
  for (const auto& i : instances_) {
    if (i.get() == m) return true;
  }
  return false;
}

void MeshRenderer::setSharedMaterials(std::vector<Ref<Material>> materials) {
  // The new list goes in first, so an instance that is passed back in is still found below and
  // survives.
  materials_.assign(materials.begin(), materials.end());
  // Instances no longer in use go away with the old list.
  std::erase_if(instances_, [this](const std::unique_ptr<Material>& i) {
    for (const auto& r : materials_) {
      if (r.get() == i.get()) return false;
    }
    return true;
  });
}

void MeshRenderer::setSharedMaterial(Ref<Material> material) {
  // Starting from the whole list keeps the other slots, and any instances they use, unchanged.
  std::vector<Ref<Material>> list(materials_.begin(), materials_.end());
  if (list.empty()) {
    list.push_back(material);
  } else {
    list[0] = material;
  }
  setSharedMaterials(std::move(list));
}

// Needs i in range and a live material in that slot; both callers check this first.
Material& MeshRenderer::instanceAt(std::size_t i) {
  Material* m = materials_[i].get();
  if (ownsInstance(m)) return *m;
  auto copy = std::make_unique<Material>(*m);
  copy->setName(m->name() + " (Instance)");
  // Taken before the move empties copy; the material itself stays at the same address.
  materials_[i] = Ref<Material>(copy.get());
  instances_.push_back(std::move(copy));
  return *instances_.back();
}

Material& MeshRenderer::material() {
  if (!sharedMaterial())
    throw MissingReferenceError("The MeshRenderer on '" + objectName() + "' has no material.");
  return instanceAt(0);
}

const std::vector<Material*>& MeshRenderer::materials() {
  instanceList_.resize(materials_.size());
  for (std::size_t i = 0; i < materials_.size(); ++i)
    instanceList_[i] = materials_[i] ? &instanceAt(i) : nullptr;
  return instanceList_;
}

Bounds MeshRenderer::bounds() const {
  const MeshFilter* f = sceneObject().getComponent<MeshFilter>();
  const Mesh* mesh = f ? f->sharedMesh() : nullptr;
  if (!mesh) return Bounds(transform().position(), Vector3::zero());
  Matrix4x4 m = transform().localToWorldMatrix();
  Vector3 lo = mesh->bounds().min(), hi = mesh->bounds().max();
  // Starts as a point at the lowest corner, then grows over the other seven, since a rotation can
  // make any corner the outermost. The bits of k pick the sides: k = 5 gives hi.x, lo.y, hi.z.
  Bounds out(m.multiplyPoint3x4(lo), Vector3::zero());
  for (int k = 1; k < 8; ++k) {
    out.encapsulate(m.multiplyPoint3x4({k & 1 ? hi.x : lo.x, k & 2 ? hi.y : lo.y, k & 4 ? hi.z : lo.z}));
  }
  return out;
}

void MeshRenderer::onEnable() {
  system_ = &world().system<RenderSystem>();
  system_->add(*this);
}
// The system it joined: a world keeps its systems for its whole life.
void MeshRenderer::onDisable() {
  // Null when the renderer was never enabled.
  if (system_) system_->remove(*this);
}

PELMORA_COMPONENT(MeshRenderer, "MeshRenderer") {
  t.field("materials", [](MeshRenderer& r, const nlohmann::json& j, LoadContext& ctx) {
    std::vector<Ref<Material>> list;
    reflect::Codec<std::vector<Ref<Material>>>::read(j, list, ctx);
    r.setSharedMaterials(std::move(list));
  });
}

}  // namespace engine

}  // namespace pelmora
