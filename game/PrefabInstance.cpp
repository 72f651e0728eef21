// Template placement.
#include "game/PrefabInstance.h"

#include "engine/core/Reflection.h"
#include "foundation/OxPrefabLoader.h"

namespace pelmora {

// Copies the template under this object once: a holder without a template stays unplaced, and a
// copied holder brings `placed_` along and returns early.
void PrefabInstance::onCreate() {
  if (!prefab || placed_) return;
  placed_ = true;
  copy_ = OxPrefabLoader::Instantiate(prefab, engine::Ref<engine::Transform>(transform()));
}

PELMORA_COMPONENT(PrefabInstance, "PrefabInstance") { t.field("prefab", &PrefabInstance::prefab); }

}  // namespace pelmora
