// Timed launches of the demo launcher and its scene-file registration (the template may be
// given as a template asset whose root carries the body).
#include "tools/Launcher.h"

#include <string>

#include "engine/core/Assets.h"
#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"

namespace pelmora {

using namespace engine;

void Launcher::onStart() { invokeRepeating("Launch", 1, time); }

void Launcher::Launch() {
  if (!prefab || rb || !sceneObject().activeInHierarchy()) return;
  const SceneObject& original = prefab->sceneObject();
  // The body sits at the same place in the copy's component list.
  std::size_t index = 0;
  while (original.components()[index] != prefab.get()) ++index;
  Ref<SceneObject> copy = world().instantiate(original, transform().position(), transform().rotation());
  if (!copy || index >= copy->components().size()) return;  // the copy's own hooks removed it
  rb = Ref<Rigidbody>(dynamic_cast<Rigidbody*>(copy->components()[index]));
  if (!rb) return;
  rb->setVelocity({0, 0, Speed});
  copy->transform().setParent(&transform(), true);
}

PELMORA_COMPONENT(Launcher, "Launcher") {
  t.field("prefab", &Launcher::prefab, [](Launcher& l, const nlohmann::json& j, LoadContext& ctx) {
    if (!(j.is_object() && j.contains("asset"))) {
      reflect::Codec<Ref<Rigidbody>>::read(j, l.prefab, ctx);
      return;
    }
    if (!j["asset"].is_string()) ctx.fail("\"asset\" must be a path");
    const std::string path = j["asset"].get<std::string>();
    auto* root = static_cast<SceneObject*>(reflect::loadAssetForField(ctx, path, typeid(SceneObject)));
    auto* body = root->getComponent<Rigidbody>();
    if (!body) ctx.fail("template \"" + path + "\" has no Rigidbody on its root object");
    l.prefab = Ref<Rigidbody>(body);
  });
  t.field("time", &Launcher::time);
  t.field("Speed", &Launcher::Speed);
  t.method("Launch", &Launcher::Launch);
}

}  // namespace pelmora
