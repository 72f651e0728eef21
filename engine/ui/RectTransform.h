// The rectangle of a UI element: anchors in the parent's rectangle, a pivot, an anchored position
// and a size delta. It sits next to the object's Transform (which stays the owner of hierarchy and
// world placement) and keeps the Transform's local x/y in step with the anchored position.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

class SceneObject;

/// Properties of a RectTransform that a layout controls (so nothing else should set them).
enum class DrivenTransformProperties : std::uint32_t {
  None = 0,
  AnchoredPositionX = 1u << 1,
  AnchoredPositionY = 1u << 2,
  AnchorMinX = 1u << 3,
  AnchorMinY = 1u << 4,
  AnchorMaxX = 1u << 5,
  AnchorMaxY = 1u << 6,
  SizeDeltaX = 1u << 7,
  SizeDeltaY = 1u << 8,
  PivotX = 1u << 9,
  PivotY = 1u << 10,
  AnchoredPosition = AnchoredPositionX | AnchoredPositionY,
  AnchorMin = AnchorMinX | AnchorMinY,
  AnchorMax = AnchorMaxX | AnchorMaxY,
  Anchors = AnchorMin | AnchorMax,
  SizeDelta = SizeDeltaX | SizeDeltaY,
  Pivot = PivotX | PivotY,
};
constexpr DrivenTransformProperties operator|(DrivenTransformProperties a, DrivenTransformProperties b) {
  return static_cast<DrivenTransformProperties>(static_cast<std::uint32_t>(a) |
                                                static_cast<std::uint32_t>(b));
}
constexpr bool any(DrivenTransformProperties p) { return p != DrivenTransformProperties::None; }

class RectTransform final : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Edge { Left, Right, Top, Bottom };

  RectTransform() = default;
  RectTransform(const RectTransform& o);

  /// The RectTransform of `object`, or nullptr.
  static RectTransform* of(const SceneObject& object);
  /// The RectTransform of `object`, added when it has none.
  static RectTransform& require(SceneObject& object);

  Vector2 anchorMin() const { return anchorMin_; }
  Vector2 anchorMax() const { return anchorMax_; }
  Vector2 pivot() const { return pivot_; }
  Vector2 sizeDelta() const { return sizeDelta_; }
  /// The pivot's position relative to the anchor reference point (a point between the anchors,
  /// chosen by the pivot) in the parent's rectangle.
  Vector2 anchoredPosition() const;
  Vector3 anchoredPosition3D() const;
  /// Lower-left corner relative to the lower-left anchor; upper-right relative to upper-right.
  Vector2 offsetMin() const;
  Vector2 offsetMax() const;

  void setAnchorMin(Vector2 v);
  void setAnchorMax(Vector2 v);
  void setAnchors(Vector2 min, Vector2 max);
  /// Moves the rectangle around the pivot, keeping the anchored position (as code does).
  void setPivot(Vector2 v);
  void setSizeDelta(Vector2 v);
  void setAnchoredPosition(Vector2 v);
  void setAnchoredPosition3D(Vector3 v);
  void setOffsetMin(Vector2 v);
  void setOffsetMax(Vector2 v);

  /// The rectangle in this object's local space (the pivot is the origin).
  Rect rect() const;
  /// Corners in local space: lower-left, upper-left, upper-right, lower-right.
  std::array<Vector3, 4> localCorners() const;
  /// The same corners in world space.
  std::array<Vector3, 4> worldCorners() const;

  /// Sets the size along an axis, measured with the current anchors.
  void setSizeWithCurrentAnchors(Axis axis, float size);
  /// Anchors to one parent edge and places the rectangle `inset` away from it with `size`.
  void setInsetAndSizeFromParentEdge(Edge edge, float inset, float size);

  /// The parent's RectTransform, or nullptr when the parent has none (or there is no parent).
  RectTransform* parentRect() const;

  /// Which layout drives which properties (set by DrivenRectTransformTracker).
  const Object* drivenBy() const { return drivenBy_.get(); }
  DrivenTransformProperties drivenProperties() const { return driven_; }

  /// Writes the stored anchored position into the Transform now (scene loading stores values
  /// first; they are applied once the whole file has been read).
  void applyPending() const;

  void onCreate() override { applyPending(); }

 private:
  friend class DrivenRectTransformTracker;
  friend struct RectTransformFields;

  Vector2 anchorReference() const;
  /// Reads back a position that code moved through the Transform since we last wrote it.
  void sync() const;
  /// The anchored position sync() would settle on, changing nothing (what a copy takes).
  Vector2 currentAnchoredPosition() const;
  void write() const;
  template <class F>
  void changeGeometry(F&& change);

  Vector2 anchorMin_{0.5f, 0.5f};
  Vector2 anchorMax_{0.5f, 0.5f};
  Vector2 pivot_{0.5f, 0.5f};
  Vector2 sizeDelta_{100, 100};
  // The anchored position is kept here and mirrored into the Transform's local x/y; `written_`
  // is what we last wrote, so a move through the Transform can be told apart and read back.
  mutable Vector2 anchoredPosition_;
  mutable Vector2 written_;
  mutable const Transform* writtenParent_ = nullptr;
  mutable bool pending_ = true;
  Ref<Object> drivenBy_;
  DrivenTransformProperties driven_ = DrivenTransformProperties::None;
};

/// Records which RectTransform properties a layout drives; clear() before each rebuild.
class DrivenRectTransformTracker {
 public:
  DrivenRectTransformTracker() = default;
  // A copied layout drives nothing until it is laid out itself.
  DrivenRectTransformTracker(const DrivenRectTransformTracker&) {}
  DrivenRectTransformTracker& operator=(const DrivenRectTransformTracker&) { return *this; }
  void add(const Object& driver, RectTransform& rect, DrivenTransformProperties properties);
  void clear();

 private:
  std::vector<Ref<RectTransform>> rects_;
};

}  // namespace engine

}  // namespace pelmora
