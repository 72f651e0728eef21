// The world's physics: keeps every enabled collider's shape in a ContactTracker (joined at the
// first step after it is enabled), moves the bodies, and after each step tells both objects of
// every new contact. Runs in the physics phase of the frame (after pending onStarts, before
// onUpdate).
//
// Per step: bodies that are not kinematic integrate gravity and velocity; every collider's
// shape is taken from its transform; the tracker finds the contacts that started; then, with
// the step finished, each start is handed to the objects: onTriggerEnter(other collider) when
// either collider is a trigger, onCollisionEnter(collision) when both are solid. A pair is only
// considered when at least one collider is attached to a Rigidbody, so scenery never reports
// contacts with scenery. Each side's hooks run on every component of the collider's object and,
// when different, of its body's object.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/GappedList.h"
#include "engine/core/Ref.h"
#include "engine/core/System.h"
#include "engine/math/Vector3.h"
#include "engine/physics/Collider.h"
#include "engine/physics/ContactTracker.h"

namespace pelmora {

namespace engine {

class Collider;
class Rigidbody;
class SceneObject;

class PhysicsWorld final : public System {
 public:
  Vector3 gravity() const { return gravity_; }
  void setGravity(Vector3 g) { gravity_ = g; }

  void onPhysics(World& world) override;

  int colliderCount() const { return static_cast<int>(colliders_.size()); }
  int bodyCount() const { return static_cast<int>(bodies_.size()); }
  /// Pairs touching after the last step.
  int contactCount() const { return tracker_.contactCount(); }
  bool isTouching(const Collider& a, const Collider& b) const;

  // Membership, kept by the components themselves from onEnable / onDisable.
  void addCollider(Collider& collider);
  /// Ends the collider's contacts.
  void removeCollider(Collider& collider);
  void addBody(Rigidbody& body);
  void removeBody(Rigidbody& body);

 private:
  struct Entry {
    Collider* collider;
    ShapeId shape;
    Ref<Rigidbody> body;
    bool isTrigger;
    bool warned;  // about an unusable shape, logged once
  };

  void integrate(float dt);
  void attachBodies();
  void joinTracker();
  void sync(Entry& e);
  /// Runs the contact hook for one side (colliders named by packed handles); a collision when
  /// `contact` is given, else a trigger.
  void deliver(World& world, uint64_t selfId, uint64_t otherId, const ContactPoint* contact);

  Vector3 gravity_{0, -9.81f, 0};
  ContactTracker tracker_;
  std::vector<Entry> colliders_;
  // Colliders enabled since the last step. They join the tracker at the next step, in the order
  // they were enabled: a stage's worth of copies is placed after enabling, so joining at once
  // would insert each one into the broad phase and then move it there. One that is disabled
  // again leaves a gap; enabled once more, it joins at its later place.
  GappedList<Collider, &Collider::joinAt_> joining_;
  std::vector<Rigidbody*> bodies_;
  bool attachmentsStale_ = false;
  std::vector<ContactBeginEvent> starts_;  // copied out of the step before any hook runs
};

}  // namespace engine

}  // namespace pelmora
