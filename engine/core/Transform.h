// Placement of a scene object: parent, ordered children and local position / rotation / scale.
// World values are derived through the parent chain on request.
#pragma once

#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/SmallVector.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

namespace detail {
struct Hierarchy;
}

enum class Space { World, Self };

/// The placement of a scene object: parent, ordered children and local position, rotation and
/// scale. Every scene object has exactly one, made with it; angles are in degrees.
class Transform final : public Component {
 public:
  Transform() = default;
  /// Copies name and local placement, not parent or children: instantiate links the copies itself.
  Transform(const Transform& o) : Transform(&o) {}
  /// A copy of `placement` (same name and local placement), or a fresh one when it is null.
  explicit Transform(const Transform* placement)
      : localPosition_(placement ? placement->localPosition_ : Vector3()),
        localRotation_(placement ? placement->localRotation_ : Quaternion()),
        localScale_(placement ? placement->localScale_ : Vector3::one()) {
    if (placement && !placement->name().empty()) [[unlikely]]
      setName(placement->name());
  }

  // Hierarchy -----------------------------------------------------------------------------------
  /// The parent; null for a scene root.
  Transform* parent() const { return parent_; }
  /// Re-parents (nullptr = scene root). With worldPositionStays the world placement is kept,
  /// otherwise the local values are. Activity in the hierarchy follows the new parent.
  void setParent(Transform* parent, bool worldPositionStays = true);
  /// The direct children in sibling order. Re-parenting and sibling moves change it: copy it first
  /// to change the hierarchy while walking it.
  const SmallVector<Transform*, 4>& children() const { return children_; }
  /// The number of direct children.
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Throws ArgumentOutOfRangeError for a bad index.
  Transform& getChild(int index) const;
  /// Place among the parent's children, or among the scene's roots for a root (0 outside a scene).
  int getSiblingIndex() const;
  /// Moves this among its siblings; the index is clamped to the valid range. No effect on a root.
  void setSiblingIndex(int index);
  /// Moves this before its siblings; no effect on a root.
  void setAsFirstSibling() { setSiblingIndex(0); }
  /// Moves this after its siblings; no effect on a root.
  void setAsLastSibling();
  /// Moves every child to the scene root, keeping its world placement.
  void detachChildren();
  /// Child by name, or by a path of names separated by '/'; nullptr when there is none.
  Transform* find(std::string_view path) const;
  /// The topmost ancestor (this when it has no parent).
  Transform& root();
  /// True when `other` is this or one of its ancestors.
  bool isChildOf(const Transform& other) const;

  // Local placement -----------------------------------------------------------------------------
  /// Position relative to the parent (to the world for a root).
  Vector3 localPosition() const { return localPosition_; }
  /// Sets the position relative to the parent.
  void setLocalPosition(Vector3 v) { localPosition_ = v; }
  /// Rotation relative to the parent.
  Quaternion localRotation() const { return localRotation_; }
  /// Sets the rotation relative to the parent; `q` is normalized first.
  void setLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  /// The local rotation as Euler angles in degrees.
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  /// Sets the local rotation from Euler angles in degrees.
  void setLocalEulerAngles(Vector3 deg) { localRotation_ = Quaternion::euler(deg); }
  /// Scale relative to the parent (1, 1, 1 by default).
  Vector3 localScale() const { return localScale_; }
  /// Sets the scale relative to the parent.
  void setLocalScale(Vector3 v) { localScale_ = v; }

  // World placement -----------------------------------------------------------------------------
  /// World position, worked out through the parent chain on each call.
  Vector3 position() const;
  /// Moves this to a world position, changing the local position to match.
  void setPosition(Vector3 v);
  /// World rotation, worked out through the parent chain on each call.
  Quaternion rotation() const;
  /// Sets the world rotation, changing the local rotation to match.
  void setRotation(Quaternion q);
  /// The world rotation as Euler angles in degrees.
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  /// Sets the world rotation from Euler angles in degrees.
  void setEulerAngles(Vector3 deg) { setRotation(Quaternion::euler(deg)); }
  /// World scale, approximate under rotated non-uniform parents.
  Vector3 lossyScale() const;
  /// The matrix that takes this object's local points to world points.
  Matrix4x4 localToWorldMatrix() const;
  /// The inverse of localToWorldMatrix.
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  /// The object's +Z axis in world space (unit length).
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  /// The object's +X axis in world space (unit length).
  Vector3 right() const { return rotation() * Vector3::right(); }
  /// The object's +Y axis in world space (unit length).
  Vector3 up() const { return rotation() * Vector3::up(); }

  /// A point in this object's local space, in world space.
  Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
  /// A world point, in this object's local space.
  Vector3 inverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
  /// Direction only: rotation, no scale.
  Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
  /// A world direction in this object's axes: rotation only, no scale.
  Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
  /// Rotation and scale, no translation.
  Vector3 transformVector(Vector3 v) const { return localToWorldMatrix().multiplyVector(v); }

  // Motion --------------------------------------------------------------------------------------
  /// Moves by `delta`, measured in this object's own axes (Self) or world axes.
  void translate(Vector3 delta, Space space = Space::Self);
  /// Turns by Euler angles in degrees, about this object's own axes (Self) or the world's.
  void rotate(Vector3 eulerDeg, Space space = Space::Self);
  /// Turns by `angleDeg` degrees about `axis`, given in this object's own axes (Self) or the world's.
  void rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
  /// Turns about `axis` through world point `point`, moving the position with it.
  void rotateAround(Vector3 point, Vector3 axis, float angleDeg);
  /// Turns so forward() points at a world point, with up() as close to `worldUp` as it can be.
  /// Does nothing when the target is at this position.
  void lookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());
  /// Turns so forward() points at `target`'s position.
  void lookAt(const Transform& target, Vector3 worldUp = Vector3::up()) {
    lookAt(target.position(), worldUp);
  }

 private:
  friend class World;
  friend class SceneObject;
  friend struct detail::Hierarchy;
  Transform* parent_ = nullptr;
  SmallVector<Transform*, 4> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
};

}  // namespace engine

}  // namespace pelmora
