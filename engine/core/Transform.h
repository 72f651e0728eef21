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

namespace engine {

namespace detail {
struct Hierarchy;
}

enum class Space { World, Self };

class Transform final : public Component {
 public:
  Transform() = default;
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
  Transform* parent() const { return parent_; }
  /// Re-parents (nullptr = scene root). With worldPositionStays the world placement is kept,
  /// otherwise the local values are. Activity in the hierarchy follows the new parent.
  void setParent(Transform* parent, bool worldPositionStays = true);
  const SmallVector<Transform*, 4>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  /// Throws ArgumentOutOfRangeError for a bad index.
  Transform& getChild(int index) const;
  int getSiblingIndex() const;
  void setSiblingIndex(int index);
  void setAsFirstSibling() { setSiblingIndex(0); }
  void setAsLastSibling();
  /// Moves every child to the scene root, keeping its world placement.
  void detachChildren();
  /// Child by name, or by a path of names separated by '/'; nullptr when there is none.
  Transform* find(std::string_view path) const;
  Transform& root();
  bool isChildOf(const Transform& other) const;

  // Local placement -----------------------------------------------------------------------------
  Vector3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vector3 v) { localPosition_ = v; }
  Quaternion localRotation() const { return localRotation_; }
  void setLocalRotation(Quaternion q) { localRotation_ = q.normalized(); }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vector3 deg) { localRotation_ = Quaternion::euler(deg); }
  Vector3 localScale() const { return localScale_; }
  void setLocalScale(Vector3 v) { localScale_ = v; }

  // World placement -----------------------------------------------------------------------------
  Vector3 position() const;
  void setPosition(Vector3 v);
  Quaternion rotation() const;
  void setRotation(Quaternion q);
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vector3 deg) { setRotation(Quaternion::euler(deg)); }
  /// World scale, approximate under rotated non-uniform parents.
  Vector3 lossyScale() const;
  Matrix4x4 localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const { return localToWorldMatrix().inverse(); }

  Vector3 forward() const { return rotation() * Vector3::forward(); }
  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }

  Vector3 transformPoint(Vector3 p) const { return localToWorldMatrix().multiplyPoint3x4(p); }
  Vector3 inverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().multiplyPoint3x4(p); }
  /// Direction only: rotation, no scale.
  Vector3 transformDirection(Vector3 d) const { return rotation() * d; }
  Vector3 inverseTransformDirection(Vector3 d) const { return rotation().inverse() * d; }
  /// Rotation and scale, no translation.
  Vector3 transformVector(Vector3 v) const { return localToWorldMatrix().multiplyVector(v); }

  // Motion --------------------------------------------------------------------------------------
  /// Moves by `delta`, measured in this object's own axes (Self) or world axes.
  void translate(Vector3 delta, Space space = Space::Self);
  void rotate(Vector3 eulerDeg, Space space = Space::Self);
  void rotate(Vector3 axis, float angleDeg, Space space = Space::Self);
  /// Turns about `axis` through world point `point`, moving the position with it.
  void rotateAround(Vector3 point, Vector3 axis, float angleDeg);
  void lookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::up());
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
