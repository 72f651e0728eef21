/*
 * Compares the screen size with the stored one on start and on every update, and rewrites the
 * scaler's match only when they differ.
 */
#include "ui/CanvasScalerSetter.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UISystem.h"

namespace pelmora {

using namespace engine;

Ref<CanvasScaler> CanvasScalerSetter::canvasScaler() {
  if (!_canvasScaler) _canvasScaler = Ref<CanvasScaler>(sceneObject().getComponent<CanvasScaler>());
  return _canvasScaler;
}

void CanvasScalerSetter::Setting() {
  Ref<CanvasScaler> scaler = canvasScaler();
  // Returns before the size is stored, so a scaler added later is still set at an unchanged screen
  // size.
  if (!scaler) return;
  Vector2 screen = uiScreenSize(world());
  auto w = static_cast<int32_t>(screen.x), h = static_cast<int32_t>(screen.y);
  if (width == w && height == h) return;
  width = w;
  height = h;
  float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 0;
  scaler->matchWidthOrHeight = aspect > kReferenceAspect ? 1.0f : 0.0f;
}

PELMORA_COMPONENT(CanvasScalerSetter, "CanvasScalerSetter") {}

}  // namespace pelmora
