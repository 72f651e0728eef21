// HUD pause button.
#include "game/UIPauseButton.h"

#include "engine/core/Reflection.h"
#include "game/GamePause.h"

namespace pelmora {

// Passes a press on to the current GamePause; while there is no instance, the press does nothing.
void UIPauseButton::onPointerDown(engine::PointerEventData& eventData) {
  (void)eventData;
  if (GamePause::instance) GamePause::instance->Pause();
}

PELMORA_COMPONENT(UIPauseButton, "UIPauseButton") {}

}  // namespace pelmora
