// Texture offset scrolling and the component's registration.
#include "ui/OxUVScroll.h"

#include <cmath>
#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Material.h"

namespace pelmora {

// Looked up once, so a renderer added to the object after the start is not picked up.
void OxUVScroll::onStart() { targetRenderer = sceneObject().getComponent<engine::MeshRenderer>(); }

void OxUVScroll::onUpdate() {
  engine::MeshRenderer* renderer = targetRenderer.get();
  // The offset stands still while the renderer is disabled and goes on from the same value
  // afterwards.
  if (!renderer || !renderer->enabled()) return;
  const float dt = world().time().deltaTime();
  // fmod keeps the sign: 0.9 + 0.2 becomes 0.1, and -0.9 - 0.2 becomes -0.1. Wrapping keeps the
  // float small, so small steps are not lost to rounding over a long run.
  texcoord.x = std::fmod(texcoord.x + animSpeed.x * dt, 1.0f);
  texcoord.y = std::fmod(texcoord.y + animSpeed.y * dt, 1.0f);
  // The renderer's own instances, fetched every frame, so other users of the material stay put.
  const std::vector<engine::Material*>& materials = renderer->materials();
  if (materialIndex < 0 || materialIndex >= static_cast<int32_t>(materials.size())) {
    if (reportedBadIndex) return;
    reportedBadIndex = true;
    throw engine::ArgumentOutOfRangeError("OxUVScroll on '" + objectName() + "': materialIndex " +
                                          std::to_string(materialIndex) + " is outside the renderer's " +
                                          std::to_string(materials.size()) + " materials.");
  }
  // Rearms the report, so an index that goes bad again later is raised once more.
  reportedBadIndex = false;
  // An empty material slot is skipped without an error.
  if (engine::Material* m = materials[static_cast<std::size_t>(materialIndex)])
    m->setTextureOffset(textureName, texcoord);
}

PELMORA_COMPONENT(OxUVScroll, "OxUVScroll") {
  t.field("materialIndex", &OxUVScroll::materialIndex);
  t.field("textureName", &OxUVScroll::textureName);
  t.field("animSpeed", &OxUVScroll::animSpeed);
}

}  // namespace pelmora
