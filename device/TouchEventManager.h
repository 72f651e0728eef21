// Turns the primary pointer (mouse button 0, or the first finger on a touch screen) and the
// scroll wheel into gesture events: touch down and up, drag began, dragged, drag ended, zoom in
// and out. Listeners read the pointer position and the last drag step through two accessors.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector3.h"

namespace pelmora {

/// Turns the primary pointer (mouse button 0, or the first finger) and the scroll wheel into gesture
/// events, raised from its onUpdate.
class TouchEventManager final : public engine::Component {
 public:
  /// A gesture event; listeners read the position through touchPosition() and deltaPosition().
  using TouchEventEvent = engine::Event<>;

  /// A held pointer becomes a drag once it is more than this far from where it went down.
  static constexpr float kDragThreshold = 15.0f;
  /// Drag steps are stretched vertically by this factor.
  static constexpr float kVerticalDragScale = 1.77f;

  TouchEventManager() = default;
  /// A copy starts idle and without listeners.
  TouchEventManager(const TouchEventManager& other) : engine::Component(other) {}

  /// The pointer went down (a second press while one is held is ignored).
  TouchEventEvent OnTouchDown;
  /// The pointer came up without having dragged.
  TouchEventEvent OnTouchUp;
  /// A held pointer moved more than kDragThreshold pixels from where it went down.
  TouchEventEvent OnDragBegan;
  /// During a drag, the pointer moved this frame.
  TouchEventEvent OnDraged;
  /// The pointer came up after dragging.
  TouchEventEvent OnDragEnded;
  /// The scroll wheel turned negative this frame.
  TouchEventEvent OnZoomIn;
  /// The scroll wheel turned positive this frame.
  TouchEventEvent OnZoomOut;

  /// The pointer's screen position now, in pixels from the lower-left corner (z 0).
  engine::Vector3 touchPosition() const;
  /// The last drag step, its y scaled by kVerticalDragScale; kept between drags.
  engine::Vector3 deltaPosition() const { return delta; }

  void onUpdate() override;

 private:
  void dragStep(engine::Vector3 position);

  bool isMouseDown = false;
  bool isDrag = false;
  engine::Vector3 lastTouchPosition;
  engine::Vector3 delta;
};

}  // namespace pelmora
