// Draws its object's MeshFilter mesh with one material per sub-mesh. Shared materials are
// assets used by many renderers; material() / materials() give this renderer its own copies,
// named "<name> (Instance)", so changing them affects this object only.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/GappedList.h"
#include "engine/core/Ref.h"
#include "engine/core/SmallVector.h"
#include "engine/math/Bounds.h"
#include "engine/render/Material.h"

namespace pelmora {

namespace engine {

class RenderSystem;

class MeshRenderer final : public Component {
 public:
  MeshRenderer() = default;
  /// A copy draws with the same shared materials; instances the original made are copied
  /// (names unchanged), so the copy owns its own.
  MeshRenderer(const MeshRenderer& other);

  const SmallVector<Ref<Material>, 1>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<Ref<Material>> materials);
  /// The first material; null when there is none or it was destroyed.
  Material* sharedMaterial() const { return materials_.empty() ? nullptr : materials_[0].get(); }
  void setSharedMaterial(Ref<Material> material);
  int materialCount() const { return static_cast<int>(materials_.size()); }

  /// This renderer's own copy of the first material, made on first use. Throws
  /// MissingReferenceError when there is no first material.
  Material& material();
  /// Own copies of every material, made on first use; missing entries stay null. The list is
  /// kept by the renderer (refreshed by each call), so asking every frame allocates nothing.
  const std::vector<Material*>& materials();

  /// World-space box around the drawn mesh; empty at the object's position without a mesh.
  Bounds bounds() const;

  void onEnable() override;
  void onDisable() override;

  /// Set once a draw of this renderer failed, so the error is logged once, not every frame.
  bool reportedDrawError = false;

 private:
  friend class RenderSystem;

  Material& instanceAt(std::size_t i);
  bool ownsInstance(const Material* m) const;

  SmallVector<Ref<Material>, 1> materials_;  // most renderers draw one sub-mesh
  std::vector<Material*> instanceList_;
  std::vector<std::unique_ptr<Material>> instances_;
  std::size_t renderIndex_ = kNotInList;  // place in the RenderSystem's list while enabled
  RenderSystem* system_ = nullptr;        // the one it joined when first enabled
};

}  // namespace engine

}  // namespace pelmora
