// Collider base: world placement of a local point, the attached body, physics membership, and
// the scene-file registration of the shared "isTrigger" setting.
#include "engine/physics/Collider.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collision.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SetterField.h"

namespace pelmora {

namespace engine {

// One walk up the hierarchy: each level maps the point by its local scale, rotation and
// position, which is exact also under non-uniformly scaled parents.
WorldPlacement worldPlacement(const Transform& transform, Vector3 localPoint) {
  WorldPlacement p{localPoint, Quaternion::identity(), Vector3::one()};
  for (const Transform* t = &transform; t; t = t->parent()) {
    Vector3 s = t->localScale();
    Quaternion r = t->localRotation();
    p.point = t->localPosition() + r * Vector3::scale(s, p.point);
    p.rotation = r * p.rotation;
    p.scale = Vector3::scale(s, p.scale);
  }
  return p;
}

Rigidbody* Collider::attachedRigidbody() const {
  for (const Transform* t = &transform(); t; t = t->parent()) {
    for (Component* c : t->sceneObject().components()) {
      auto* body = dynamic_cast<Rigidbody*>(c);
      if (body && body->isActiveAndEnabled()) return body;
    }
  }
  return nullptr;
}

void Collider::onEnable() { world().system<PhysicsWorld>().addCollider(*this); }

void Collider::onDisable() {
  if (PhysicsWorld* physics = world().findSystem<PhysicsWorld>()) physics->removeCollider(*this);
}

SceneObject& Collision::sceneObject() const { return collider->sceneObject(); }

Transform& Collision::transform() const { return collider->transform(); }

PELMORA_COMPONENT(Collider, "Collider") { t.field("isTrigger", viaSetter(&Collider::setIsTrigger)); }

}  // namespace engine

}  // namespace pelmora
