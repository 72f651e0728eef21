/*
 * Turns local position, rotation and scale into world values and back, and moves transforms about
 * the object tree. Only the local values are written here; world ones are worked out on each call
 * by walking up parent_, so a read costs time in proportion to depth and there is no cache to
 * refresh. World setters convert through the parent's current pose, so a parent must be placed
 * before its children are given world values. Relinking goes through detail::Hierarchy and the
 * World, which hold the child and root lists.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <string>

#include "engine/base/Errors.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/core/detail/Hierarchy.h"

namespace pelmora {

namespace engine {

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  // Setting the current parent again changes nothing, whatever worldPositionStays says.
  if (parent == parent_) return;
  // The walk begins at the new parent itself, so making a transform its own parent throws too,
  // before anything is changed.
  for (Transform* p = parent; p; p = p->parent_)
    if (p == this) throw ArgumentError("Cannot make '" + objectName() + "' a child of its own descendant.");
  SceneObject& me = sceneObject();
  bool wasActive = me.activeInHierarchy();
  // The world pose must be read before unlinking, since these getters walk the old parent chain.
  Vector3 pos = position();
  Quaternion rot = rotation();
  Vector3 scl = lossyScale();
  World& w = world();
  if (parent_)
    detail::Hierarchy::removeChild(*this);
  else
    w.removeRoot(me);
  if (parent) {
    detail::Hierarchy::addChild(*parent, *this);
    if (!me.isTemplate() && !parent->sceneObject().isTemplate() &&
        me.scene() != parent->sceneObject().scene())
      w.setSceneRecursive(me, parent->sceneObject().scene());
  } else if (!me.isTemplate()) {
    Scene* scene = me.scene() ? me.scene() : &w.activeScene();
    detail::Hierarchy::addRoot(*scene, me);
  }
  // Runs after relinking because the setters convert through the new parent_. Without it the local
  // values stay and the object may jump in the world.
  if (worldPositionStays) {
    setPosition(pos);
    setRotation(rot);
    Vector3 parentScale = parent ? parent->lossyScale() : Vector3::one();
    // World scale 6 under a parent scale of 2 gives local 3; a zero parent axis keeps the world
    // value instead of dividing by zero.
    auto div = [](float a, float b) { return b != 0 ? a / b : a; };
    localScale_ = {div(scl.x, parentScale.x), div(scl.y, parentScale.y), div(scl.z, parentScale.z)};
  }
  w.onParentChanged(me, wasActive);
}

Transform& Transform::getChild(int index) const {
  if (index < 0 || index >= childCount())
    throw ArgumentOutOfRangeError("Transform child index " + std::to_string(index) + " is out of bounds (" +
                                  std::to_string(childCount()) + " children).");
  return *children_[static_cast<std::size_t>(index)];
}

int Transform::getSiblingIndex() const {
  // A root's index is its place among the scene's root objects; a template root has no scene and
  // gives 0.
  if (!parent_) {
    if (Scene* s = sceneObject().scene()) {
      auto roots = s->rootObjects();
      for (std::size_t i = 0; i < roots.size(); ++i)
        if (roots[i] == &sceneObject()) return static_cast<int>(i);
    }
    return 0;
  }
  auto& sib = parent_->children_;
  return static_cast<int>(std::find(sib.begin(), sib.end(), this) - sib.begin());
}

void Transform::setSiblingIndex(int index) { detail::Hierarchy::setSiblingIndex(*this, index); }

void Transform::setAsLastSibling() {
  if (parent_) setSiblingIndex(static_cast<int>(parent_->children_.size()));
}

void Transform::detachChildren() {
  // Iterates over a copy, because each setParent takes the child out of children_.
  std::vector<Transform*> kids(children_.begin(), children_.end());
  for (Transform* c : kids) c->setParent(nullptr, true);
}

// "A/B" looks for a child "A", then for "B" beneath it. An empty path gives this transform. Only
// the first child of a given name is followed, so a "B" under a second "A" is not found.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    std::size_t slash = path.find('/');
    std::string_view name = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->sceneObject().name() == name) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform& Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return *t;
}

bool Transform::isChildOf(const Transform& other) const {
  // Starts at this transform, so it counts as a child of itself.
  for (const Transform* t = this; t; t = t->parent_)
    if (t == &other) return true;
  return false;
}

Matrix4x4 Transform::localToWorldMatrix() const {
  Matrix4x4 m = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
  // Each ancestor multiplies from the left, so a point goes through the local transform first and
  // the root's last.
  for (const Transform* p = parent_; p; p = p->parent_)
    m = Matrix4x4::TRS(p->localPosition_, p->localRotation_, p->localScale_) * m;
  return m;
}

Vector3 Transform::position() const {
  if (!parent_) return localPosition_;
  return parent_->localToWorldMatrix().multiplyPoint3x4(localPosition_);
}

void Transform::setPosition(Vector3 v) {
  localPosition_ = parent_ ? parent_->worldToLocalMatrix().multiplyPoint3x4(v) : v;
}

Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

void Transform::setRotation(Quaternion q) {
  localRotation_ = parent_ ? (parent_->rotation().inverse() * q).normalized() : q.normalized();
}

Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  // A per-axis product that ignores rotations between the levels.
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::scale(s, p->localScale_);
  return s;
}

void Transform::translate(Vector3 delta, Space space) {
  if (space == Space::Self)
    setPosition(position() + transformDirection(delta));
  else
    setPosition(position() + delta);
}

void Transform::rotate(Vector3 eulerDeg, Space space) {
  Quaternion r = Quaternion::euler(eulerDeg);
  // Multiplying on the right turns about the object's own axes; on the left, as below, about the
  // world's.
  if (space == Space::Self)
    localRotation_ = (localRotation_ * r).normalized();
  else
    setRotation(r * rotation());
}

void Transform::rotate(Vector3 axis, float angleDeg, Space space) {
  if (space == Space::Self)
    localRotation_ = (localRotation_ * Quaternion::angleAxis(angleDeg, axis)).normalized();
  else
    setRotation(Quaternion::angleAxis(angleDeg, axis) * rotation());
}

void Transform::rotateAround(Vector3 point, Vector3 axis, float angleDeg) {
  Quaternion q = Quaternion::angleAxis(angleDeg, axis);
  // With point (1,0,0), position (3,0,0) and 180 degrees about y, the offset (2,0,0) becomes
  // (-2,0,0) and the position (-1,0,0).
  setPosition(point + q * (position() - point));
  setRotation(q * rotation());
}

void Transform::lookAt(Vector3 target, Vector3 worldUp) {
  Vector3 dir = target - position();
  // Closer than about 1e-6 units there is no usable direction, so the rotation is kept.
  if (dir.sqrMagnitude() < 1e-12f) return;
  setRotation(Quaternion::lookRotation(dir, worldUp));
}

}  // namespace engine

}  // namespace pelmora
