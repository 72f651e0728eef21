// Touch-to-start area.
#include "game/UITouchToStart.h"

#include "engine/core/Reflection.h"
#include "game/GameManager.h"

void UITouchToStart::onPointerDown(engine::PointerEventData& eventData) {
  (void)eventData;
  // The touch position plays no part: any pointer down on the area switches the step to PlayGame.
  GameManager::instance->SetGameStep(GameStep::PlayGame);
}

PELMORA_COMPONENT(UITouchToStart, "UITouchToStart") {}
