// The demo projectile's hit and its scene-file registration.
#include "tools/Projectile.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace pelmora {

using namespace engine;

void Projectile::onCollisionEnter(const Collision&) {
  // Touching two bodies in one step still makes one explosion.
  if (sceneObject().isDestroyRequested()) return;
  if (!Explosion) throw MissingReferenceError("Explosion is missing.");
  World& w = world();
  if (Ref<SceneObject> effect = w.instantiate(*Explosion, transform().position(), transform().rotation()))
    w.destroy(*effect, destroy);
  transform().detachChildren();
  w.destroy(sceneObject());
}

PELMORA_COMPONENT(Projectile, "Projectile") {
  t.field("Explosion", &Projectile::Explosion);
  t.field("destroy", &Projectile::destroy);
}

}  // namespace pelmora
