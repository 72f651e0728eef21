/*
 * Turns pointer presses into clicks: a press resets the timers, onUpdate repeats the click while
 * held, and release clicks only if no repeat came due.
 */
#include "ui/UIPressButton.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace pelmora {

using namespace engine;

void UIPressButton::onPointerDown(PointerEventData&) {
  isDown = true;
  useEvent = false;
  elapsed = 0;
  delayTime = 0;
}

void UIPressButton::onPointerUp(PointerEventData&) {
  isDown = false;
  if (!useEvent) DoClickEvent();
}

void UIPressButton::onUpdate() {
  if (!isDown) return;
  float dt = world().time().deltaTime();
  elapsed += dt;
  if (elapsed < pressedDelay) return;
  // The countdown starts at zero, so the first repeat comes once pressedDelay is reached. With a
  // 0.05 delay and 0.02 frames it then runs 0.03, 0.01, -0.01: three frames per click.
  delayTime -= dt;
  if (delayTime <= 0) {
    useEvent = true;
    delayTime = pressedSendEventDelay;
    DoClickEvent();
  }
}

void UIPressButton::DoClickEvent() {
  if (button->interactable()) onClickEvent.invoke();
}

PELMORA_COMPONENT(UIPressButton, "UIPressButton") {
  t.field("button", &UIPressButton::button);
  t.field("pressedDelay", &UIPressButton::pressedDelay);
  t.field("pressedSendEventDelay", &UIPressButton::pressedSendEventDelay);
  t.field("onClickEvent", &UIPressButton::onClickEvent);
}

}  // namespace pelmora
