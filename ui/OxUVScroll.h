// Scrolls a texture across the renderer of its object: every frame the offset of one texture
// property of one of the renderer's own material instances moves at a constant speed, wrapped
// into (-1, 1), so objects sharing the material stay still.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/render/MeshRenderer.h"

namespace pelmora {

/// Scrolls a texture across its object's renderer at a constant speed, on the renderer's own
/// material instance so objects sharing the material stay still.
class OxUVScroll : public engine::Component {
 public:
  /// Which of the renderer's materials scrolls; must be below its material count.
  int32_t materialIndex = 0;
  /// The material's texture property whose offset moves.
  std::string textureName = "_MainTex";
  /// Texture units per second along u and v.
  engine::Vector2 animSpeed{1, 1};

  void onStart() override;
  /// Moves the offset while the renderer exists and is enabled. An index outside the renderer's
  /// materials is raised as ArgumentOutOfRangeError once, then skipped quietly until it fits.
  void onUpdate() override;

 private:
  engine::Vector2 texcoord{0, 0};
  engine::Ref<engine::MeshRenderer> targetRenderer;
  bool reportedBadIndex = false;
};

}  // namespace pelmora
