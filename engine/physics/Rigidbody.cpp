// Rigidbody membership in the physics world and registration.
#include "engine/physics/Rigidbody.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// Joining marks collider attachments stale, so the next physics step looks up every collider's
// body again; a body already listed is left alone.
void Rigidbody::onEnable() { world().system<PhysicsWorld>().addBody(*this); }

void Rigidbody::onDisable() {
  // Without a PhysicsWorld there is no list to leave. Otherwise the last body takes over this
  // one's slot, so body order can change.
  if (PhysicsWorld* physics = world().findSystem<PhysicsWorld>()) physics->removeBody(*this);
}

// physicsIndex_ is not a field here: it is a slot number that PhysicsWorld assigns and resets to
// -1.
PELMORA_COMPONENT(Rigidbody, "Rigidbody") {
  t.field("velocity", viaSetter(&Rigidbody::setVelocity));
  t.field("useGravity", viaSetter(&Rigidbody::setUseGravity));
  t.field("isKinematic", viaSetter(&Rigidbody::setIsKinematic));
}

}  // namespace engine

}  // namespace pelmora
