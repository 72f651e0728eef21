// Physics step: integrate bodies, sync shapes from transforms, step the tracker, then deliver the
// contact starts. Colliders are named in the tracker by their object handles, so a collider
// destroyed by an earlier hook simply reads as gone when its turn comes.
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <functional>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace pelmora {

namespace engine {

namespace {

uint64_t pack(ObjectHandle h) { return (uint64_t(h.index) << 32) | h.generation; }

Collider* colliderOf(uint64_t packed) {
  ObjectHandle h{static_cast<uint32_t>(packed >> 32), static_cast<uint32_t>(packed & 0xffffffffu)};
  return dynamic_cast<Collider*>(Object::resolve(h));
}

bool same(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

bool sameShape(const Shape& a, const Shape& b) {
  if (a.index() != b.index()) return false;
  if (const auto* x = std::get_if<BoxShape>(&a)) {
    const auto& y = std::get<BoxShape>(b);
    return same(x->center, y.center) && same(x->halfExtents, y.halfExtents) && x->rotation == y.rotation;
  }
  if (const auto* x = std::get_if<SphereShape>(&a)) {
    const auto& y = std::get<SphereShape>(b);
    return same(x->center, y.center) && x->radius == y.radius;
  }
  const auto& x = std::get<CapsuleShape>(a);
  const auto& y = std::get<CapsuleShape>(b);
  return same(x.a, y.a) && same(x.b, y.b) && x.radius == y.radius;
}

Vector3 velocityOf(const Rigidbody* body) { return body ? body->velocity() : Vector3::zero(); }

}  // namespace

void PhysicsWorld::addCollider(Collider& collider) {
  if (collider.physicsIndex_ >= 0) return;
  collider.physicsIndex_ = static_cast<int>(colliders_.size());
  colliders_.push_back(Entry{&collider, {}, {}, collider.isTrigger(), false});
  // Gaps left by colliders that came and went without a step in between are closed once they
  // pile up, so a world that is not stepped does not keep them.
  if (joining_.gapsPiledUp()) joining_.compact();
  joining_.add(collider);
}

void PhysicsWorld::joinTracker() {
  // The next step still reports a contact that exists from the start, like any other. A
  // collider leaves this list when it is disabled or destroyed, so every member is live.
  for (Collider* c : joining_.items()) {
    if (!c) continue;
    Entry& e = colliders_[static_cast<std::size_t>(c->physicsIndex_)];
    e.body = Ref<Rigidbody>(c->attachedRigidbody());
    sync(e);
  }
  joining_.clear();
}

void PhysicsWorld::removeCollider(Collider& collider) {
  int index = collider.physicsIndex_;
  if (index < 0) return;
  tracker_.remove(colliders_[index].shape);
  joining_.remove(collider);
  colliders_[index] = colliders_.back();
  colliders_[index].collider->physicsIndex_ = index;
  colliders_.pop_back();
  collider.physicsIndex_ = -1;
}

void PhysicsWorld::addBody(Rigidbody& body) {
  if (body.physicsIndex_ >= 0) return;
  body.physicsIndex_ = static_cast<int>(bodies_.size());
  bodies_.push_back(&body);
  attachmentsStale_ = true;
}

void PhysicsWorld::removeBody(Rigidbody& body) {
  int index = body.physicsIndex_;
  if (index < 0) return;
  bodies_[index] = bodies_.back();
  bodies_[index]->physicsIndex_ = index;
  bodies_.pop_back();
  body.physicsIndex_ = -1;
  attachmentsStale_ = true;
}

bool PhysicsWorld::isTouching(const Collider& a, const Collider& b) const {
  if (a.physicsIndex_ < 0 || b.physicsIndex_ < 0) return false;
  return tracker_.isTouching(colliders_[a.physicsIndex_].shape, colliders_[b.physicsIndex_].shape);
}

void PhysicsWorld::integrate(float dt) {
  if (dt <= 0.0f) return;
  for (Rigidbody* body : bodies_) {
    if (body->isKinematic_) continue;
    if (body->useGravity_) body->velocity_ += gravity_ * dt;
    if (body->velocity_ == Vector3::zero()) continue;
    Transform& t = body->transform();
    t.setPosition(t.position() + body->velocity_ * dt);
  }
}

void PhysicsWorld::attachBodies() {
  for (Entry& e : colliders_) e.body = Ref<Rigidbody>(e.collider->attachedRigidbody());
  attachmentsStale_ = false;
}

void PhysicsWorld::sync(Entry& e) {
  Shape shape = e.collider->worldShape();
  if (!isValid(shape)) {
    // An unusable shape touches nothing until it is fixed.
    if (!e.warned) {
      log::warning(
          std::string(e.collider->typeName()) + " on '" + e.collider->objectName() +
          "' has a non-finite position or a bad size; it takes no part in contacts until that is fixed");
      e.warned = true;
    }
    if (e.shape) tracker_.remove(e.shape);
    e.shape = {};
    return;
  }
  e.warned = false;
  bool moving = static_cast<bool>(e.body);
  if (!e.shape) {
    ShapeDef def{shape, e.collider->isTrigger(), moving, true, pack(e.collider->handle())};
    e.shape = tracker_.add(def);
    e.isTrigger = def.isTrigger;
    return;
  }
  if (!sameShape(shape, tracker_.shape(e.shape))) tracker_.setShape(e.shape, shape);
  tracker_.setMoving(e.shape, moving);
  if (e.isTrigger != e.collider->isTrigger()) {
    e.isTrigger = e.collider->isTrigger();
    tracker_.setTrigger(e.shape, e.isTrigger);
  }
}

void PhysicsWorld::onPhysics(World& world) {
  integrate(world.time().deltaTime());
  if (attachmentsStale_) attachBodies();
  joinTracker();
  for (Entry& e : colliders_) sync(e);

  const ContactEvents& events = tracker_.step();
  // Hooks may add, remove or destroy colliders; work from a copy of this step's starts.
  starts_.assign(events.begins.begin(), events.begins.end());
  for (const ContactBeginEvent& start : starts_) {
    if (start.isTrigger) {
      deliver(world, start.userDataA, start.userDataB, nullptr);
      deliver(world, start.userDataB, start.userDataA, nullptr);
    } else {
      ContactPoint towardsA = start.contact;
      towardsA.normal = -towardsA.normal;
      deliver(world, start.userDataA, start.userDataB, &towardsA);
      deliver(world, start.userDataB, start.userDataA, &start.contact);
    }
  }
}

void PhysicsWorld::deliver(World& world, uint64_t selfId, uint64_t otherId, const ContactPoint* contact) {
  Collider* self = colliderOf(selfId);
  if (!self) return;
  // The collider's own object hears of the contact, and so does its body's object when the
  // collider sits below it.
  Ref<SceneObject> targets[2] = {Ref<SceneObject>(self->sceneObject()), nullptr};
  if (Rigidbody* body = self->attachedRigidbody(); body && &body->sceneObject() != &self->sceneObject()) {
    targets[1] = Ref<SceneObject>(body->sceneObject());
  }
  for (const Ref<SceneObject>& target : targets) {
    SceneObject* object = target.get();
    if (!object) continue;
    std::vector<Ref<Component>> components(object->components().begin(), object->components().end());
    for (const Ref<Component>& ref : components) {
      Component* c = ref.get();
      if (!c || !c->isActiveAndEnabled()) continue;
      // Looked up again before every hook: an earlier one may have destroyed or switched off
      // either collider.
      self = colliderOf(selfId);
      Collider* other = colliderOf(otherId);
      if (!self || !other || !self->isActiveAndEnabled() || !other->isActiveAndEnabled()) return;
      if (contact) {
        Collision collision;
        collision.collider = other;
        collision.rigidbody = other->attachedRigidbody();
        collision.thisCollider = self;
        collision.relativeVelocity = velocityOf(collision.rigidbody) - velocityOf(self->attachedRigidbody());
        collision.contact = *contact;
        world.guarded(*c, "onCollisionEnter", [&] { c->onCollisionEnter(collision); });
      } else {
        world.guarded(*c, "onTriggerEnter", [&] { c->onTriggerEnter(*other); });
      }
    }
  }
}

}  // namespace engine

}  // namespace pelmora
