// Lifetime components and their registration for scene and template files.
#include "foundation/LifetimeComponents.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "foundation/SceneHelper.h"

namespace pelmora {

void OxAutoDestroy::onEnable() { time = liveTime; }

void OxAutoDestroy::onUpdate() {
  time -= world().time().deltaTime();
  if (time < 0) SceneHelper::Destroy(sceneObject());
}

void OxAutoDisable::onEnable() { time = liveTime; }

void OxAutoDisable::onUpdate() {
  time -= world().time().deltaTime();
  if (time < 0) sceneObject().setActive(false);
}

// The engine's own deferred form, not SceneHelper::Destroy.
void OxDestroyOnAwake::onCreate() { world().destroy(sceneObject()); }

void OxDontDestroyOnLoad::onCreate() { world().dontDestroyOnLoad(sceneObject()); }

void OxInactiveOnAwake::onCreate() { sceneObject().setActive(false); }

void AnimEventDestroy::OnDestroyEvent() { SceneHelper::Destroy(sceneObject()); }

// The delay is taken now; later changes to `time` do not move the destruction.
void Destroy::onStart() { world().destroy(sceneObject(), time); }

PELMORA_COMPONENT(OxAutoDestroy, "OxAutoDestroy") { t.field("liveTime", &OxAutoDestroy::liveTime); }
PELMORA_COMPONENT(OxAutoDisable, "OxAutoDisable") { t.field("liveTime", &OxAutoDisable::liveTime); }
PELMORA_COMPONENT(OxDestroyOnAwake, "OxDestroyOnAwake") {}
PELMORA_COMPONENT(OxDontDestroyOnLoad, "OxDontDestroyOnLoad") {}
PELMORA_COMPONENT(OxInactiveOnAwake, "OxInactiveOnAwake") {}
PELMORA_COMPONENT(AnimEventDestroy, "AnimEventDestroy") {
  t.method("OnDestroyEvent", &AnimEventDestroy::OnDestroyEvent);
}
PELMORA_COMPONENT(Destroy, "Destroy") { t.field("time", &Destroy::time); }

}  // namespace pelmora
