// A button that clicks once on a short tap and, while held, repeats its click every
// pressedSendEventDelay seconds after pressedDelay seconds, at most once per frame. Clicks go
// out only while `button` is interactable.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/SceneEvent.h"
#include "engine/ui/Selectable.h"

namespace pelmora {

/// A button that clicks once on a short tap and repeats its click while held.
class UIPressButton : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
 public:
  /// Multicast, no argument; listeners can be set on the scene object.
  using ButtonClickedEvent = engine::SceneEvent;

  /// The button whose interactable flag gates the clicks; a click while it is missing is a
  /// MissingReferenceError.
  engine::Ref<engine::Button> button;
  /// Seconds of holding before the click starts repeating.
  float pressedDelay = 0.5f;
  /// Seconds between repeated clicks while held (at most one per frame).
  float pressedSendEventDelay = 0.05f;
  /// Run on every click, tapped or repeated.
  ButtonClickedEvent onClickEvent;

  /// Starts the hold: the repeat timer begins at zero.
  void onPointerDown(engine::PointerEventData& eventData) override;
  /// Ends the hold; clicks once unless the hold already repeated.
  void onPointerUp(engine::PointerEventData& eventData) override;
  void onUpdate() override;

 private:
  void DoClickEvent();

  bool isDown = false;
  bool useEvent = false;
  float elapsed = 0;
  float delayTime = 0;
};

}  // namespace pelmora
