// Automatic layout: elements report their minimum / preferred / flexible sizes (the layout
// input), controllers size and place child rectangles. LayoutGroup is the base of layouts that
// place their children (padding, child alignment, start offset, placing a child along an axis,
// driven properties); GridLayoutGroup arranges them in cells. LayoutRebuilder runs a rebuild:
// horizontal input (children first), horizontal placement (parents first), then the same
// vertically. Rebuilds marked during a frame run in the frame's layout pass.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/math/Vector2.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TextAnchor.h"

namespace pelmora {

namespace engine {

class ILayoutElement {
 public:
  virtual ~ILayoutElement() = default;
  virtual void calculateLayoutInputHorizontal() = 0;
  virtual void calculateLayoutInputVertical() = 0;
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
};

class ILayoutController {
 public:
  virtual ~ILayoutController() = default;
  virtual void setLayoutHorizontal() = 0;
  virtual void setLayoutVertical() = 0;
};
/// Controls its children.
class ILayoutGroup : public ILayoutController {};
/// Controls its own rectangle; runs before the group controllers of the same object.
class ILayoutSelfController : public ILayoutController {};

struct RectOffset {
  int left = 0, right = 0, top = 0, bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  bool operator==(const RectOffset&) const = default;
};

class LayoutRebuilder {
 public:
  /// Marks the layout that `rect` belongs to (its outermost enclosing layout group) for the
  /// frame's layout pass. Does nothing for a rectangle no layout controls.
  static void markLayoutForRebuild(RectTransform& rect);
  /// Recomputes the layout of `rect` and its children now.
  static void forceRebuildLayoutImmediate(RectTransform& rect);
};

class LayoutGroup : public Component, public ILayoutElement, public ILayoutGroup {
 public:
  LayoutGroup() = default;
  LayoutGroup(const LayoutGroup& o) : Component(o), padding(o.padding), childAlignment(o.childAlignment) {}

  RectOffset padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;

  RectTransform& rectTransform() const { return RectTransform::require(sceneObject()); }
  /// The children that take part: active ones with a RectTransform, in child order (as of the
  /// last horizontal input).
  const std::vector<RectTransform*>& rectChildren() const { return rectChildren_; }

  /// Base step of every horizontal input: collects the children and releases driven properties.
  void calculateLayoutInputHorizontal() override;
  float minWidth() const override { return totals_[0].min; }
  float preferredWidth() const override { return totals_[0].preferred; }
  float flexibleWidth() const override { return totals_[0].flexible; }
  float minHeight() const override { return totals_[1].min; }
  float preferredHeight() const override { return totals_[1].preferred; }
  float flexibleHeight() const override { return totals_[1].flexible; }

  /// Marks this layout for the next layout pass.
  void setDirty();
  /// Whether the rectangle's size or the set of children changed since the last call; the UI
  /// system asks every frame, so adding or removing a child re-lays the group out.
  bool takeStructureChange();

  void onEnable() override;
  void onDisable() override;

 protected:
  void setLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int axis);
  /// Where content of `requiredSpaceWithoutPadding` starts on an axis (from the left edge, or
  /// down from the top edge), after padding and child alignment.
  float getStartOffset(int axis, float requiredSpaceWithoutPadding) const;
  /// 0, 0.5 or 1: the child alignment's position on an axis (y counts down from the top).
  float getAlignmentOnAxis(int axis) const;
  /// Places `rect` at `pos` (from the left edge for x, down from the top edge for y), keeping
  /// its size on that axis, or giving it `size`.
  void setChildAlongAxis(RectTransform& rect, int axis, float pos);
  void setChildAlongAxis(RectTransform& rect, int axis, float pos, float size);
  template <class T>
  void setProperty(T& current, T value) {
    if (current == value) return;
    current = value;
    setDirty();
  }

  DrivenRectTransformTracker m_Tracker;

 private:
  struct Totals {
    float min = 0, preferred = 0, flexible = 0;
  };
  std::vector<RectTransform*> rectChildren_;
  Totals totals_[2];
  std::uint64_t signature_ = 0;
  bool signatureKnown_ = false;
};

class GridLayoutGroup : public LayoutGroup {
 public:
  enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };
  enum class Axis { Horizontal = 0, Vertical = 1 };
  enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

  Corner startCorner() const { return startCorner_; }
  void setStartCorner(Corner v) { setProperty(startCorner_, v); }
  Axis startAxis() const { return startAxis_; }
  void setStartAxis(Axis v) { setProperty(startAxis_, v); }
  Vector2 cellSize() const { return cellSize_; }
  void setCellSize(Vector2 v) { setProperty(cellSize_, v); }
  Vector2 spacing() const { return spacing_; }
  void setSpacing(Vector2 v) { setProperty(spacing_, v); }
  Constraint constraint() const { return constraint_; }
  void setConstraint(Constraint v) { setProperty(constraint_, v); }
  int constraintCount() const { return constraintCount_; }
  /// At least 1.
  void setConstraintCount(int v) { setProperty(constraintCount_, v < 1 ? 1 : v); }

  void calculateLayoutInputHorizontal() override;
  void calculateLayoutInputVertical() override;
  void setLayoutHorizontal() override { setCellsAlongAxis(0); }
  void setLayoutVertical() override { setCellsAlongAxis(1); }

 private:
  friend struct GridLayoutGroupFields;
  void setCellsAlongAxis(int axis);

  Corner startCorner_ = Corner::UpperLeft;
  Axis startAxis_ = Axis::Horizontal;
  Vector2 cellSize_{100, 100};
  Vector2 spacing_{0, 0};
  Constraint constraint_ = Constraint::Flexible;
  int constraintCount_ = 2;
};

}  // namespace engine

}  // namespace pelmora
