// Gesture recognition over the world's input state, one pass per frame.
#include "device/TouchEventManager.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace pelmora {

PELMORA_COMPONENT(TouchEventManager, "TouchEventManager") {}

engine::Vector3 TouchEventManager::touchPosition() const { return world().input().mousePosition(); }

// The difference must be taken before the anchor moves. From (100, 100) to (110, 120) the step is
// (10, 20), stored as (10, 35.4) after the vertical stretch.
void TouchEventManager::dragStep(engine::Vector3 position) {
  delta = position - lastTouchPosition;
  delta.y *= kVerticalDragScale;
  lastTouchPosition = position;
}

void TouchEventManager::onUpdate() {
  const engine::Input& input = world().input();

  if (input.getMouseButtonDown(0)) {
    // A second down while a press is tracked neither raises the event nor moves the anchor.
    if (!isMouseDown) {
      OnTouchDown();
      lastTouchPosition = touchPosition();
    }
    isMouseDown = true;
  }

  if (isMouseDown) {
    // Release is tested before movement, so a move in the release frame raises no drag event. A
    // press and release within one frame still give touch down, then touch up.
    if (input.getMouseButtonUp(0)) {
      if (isDrag)
        OnDragEnded();
      else
        OnTouchUp();
      isMouseDown = false;
      isDrag = false;
    } else if (isDrag) {
      const engine::Vector3 position = touchPosition();
      if (position != lastTouchPosition) {
        dragStep(position);
        OnDraged();
      }
    } else {
      const engine::Vector3 position = touchPosition();
      // The anchor stays at the press point until the drag begins, so slow movement adds up; a
      // distance of exactly 15 is not yet a drag.
      if (engine::Vector3::distance(lastTouchPosition, position) > kDragThreshold) {
        // Updated before the event, so listeners read the new step.
        dragStep(position);
        OnDragBegan();
        isDrag = true;
      }
    }
  }

  if (input.getAxis(engine::Input::kScrollWheelAxis) < 0) OnZoomIn();
  if (input.getAxis(engine::Input::kScrollWheelAxis) > 0) OnZoomOut();
}

}  // namespace pelmora
