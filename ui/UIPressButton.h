// A button that clicks once on a short tap and, while held, repeats its click every
// pressedSendEventDelay seconds after pressedDelay seconds, at most once per frame. Clicks go
// out only while `button` is interactable.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/SceneEvent.h"
#include "engine/ui/Selectable.h"

class UIPressButton : public engine::Component,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler {
 public:
  /// Multicast, no argument; listeners can be set on the scene object.
  using ButtonClickedEvent = engine::SceneEvent;

  engine::Ref<engine::Button> button;
  float pressedDelay = 0.5f;
  float pressedSendEventDelay = 0.05f;
  ButtonClickedEvent onClickEvent;

  void onPointerDown(engine::PointerEventData& eventData) override;
  void onPointerUp(engine::PointerEventData& eventData) override;
  void onUpdate() override;

 private:
  void DoClickEvent();

  bool isDown = false;
  bool useEvent = false;
  float elapsed = 0;
  float delayTime = 0;
};
