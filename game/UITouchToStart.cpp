// Touch-to-start area.
#include "game/UITouchToStart.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "game/GameManager.h"
#include "game/UICommon.h"

namespace pelmora {

// Starts the run from a press by two routes: a press on the area arrives as a pointer event, while
// onUpdate polls for presses outside the UI camera's view.
void UITouchToStart::onPointerDown(engine::PointerEventData& eventData) {
  (void)eventData;
  GameManager::instance->SetGameStep(GameStep::PlayGame);
}

void UITouchToStart::onUpdate() {
  const engine::Input& input = world().input();
  if (!input.getMouseButtonDown(0) || !UICommon::uiCam) return;
  const engine::Rect view = UICommon::uiCam->pixelRect();
  const engine::Vector2 p = input.pointerPosition();
  // The far edges are exclusive: with view.x 420 and width 1080, x 1499 is inside and x 1500
  // already counts as a bar.
  const bool inView =
      p.x >= view.x && p.x < view.x + view.width && p.y >= view.y && p.y < view.y + view.height;
  if (!inView) GameManager::instance->SetGameStep(GameStep::PlayGame);
}

PELMORA_COMPONENT(UITouchToStart, "UITouchToStart") {}

}  // namespace pelmora
