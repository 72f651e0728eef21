// A scroll view: a content rectangle moved inside a viewport by dragging, clamped to the
// content's extent, and readable / settable as normalized positions (horizontally 0 shows the
// left end, vertically 1 shows the top end).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Bounds.h"
#include "engine/ui/EventData.h"
#include "engine/ui/RectTransform.h"

namespace pelmora {

namespace engine {

class ScrollRect : public Component, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  enum class MovementType { Unrestricted = 0, Clamped = 2 };

  Ref<RectTransform> content;
  /// The visible area; the scroll view's own rectangle when not set.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;
  MovementType movementType = MovementType::Clamped;
  /// Raised with the normalized position after it changes through dragging or a setter.
  Event<Vector2> onValueChanged;

  RectTransform& viewRect() const;
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  Vector2 normalizedPosition() const {
    return {horizontalNormalizedPosition(), verticalNormalizedPosition()};
  }
  /// Each setter raises onValueChanged once, with the final position, when the content moved.
  void setHorizontalNormalizedPosition(float value) { moved(moveTo(value, 0)); }
  void setVerticalNormalizedPosition(float value) { moved(moveTo(value, 1)); }
  void setNormalizedPosition(Vector2 value) {
    const bool x = moveTo(value.x, 0);
    const bool y = moveTo(value.y, 1);
    moved(x || y);
  }
  /// Content bounds and view bounds in the viewport's local space (x, y only).
  Rect contentBounds() const;
  Rect viewBounds() const;

  void onBeginDrag(PointerEventData& eventData) override;
  void onDrag(PointerEventData& eventData) override;
  void onEndDrag(PointerEventData& eventData) override;

 private:
  /// Moves the content to `value` on one axis without raising the event; false when it was there.
  bool moveTo(float value, int axis);
  void moved(bool any) {
    if (any) onValueChanged.invoke(normalizedPosition());
  }
  float normalized(int axis) const;
  void clampContent();
  Vector2 dragStartLocal_;
  Vector2 contentStart_;
  bool dragging_ = false;
};

}  // namespace engine

}  // namespace pelmora
