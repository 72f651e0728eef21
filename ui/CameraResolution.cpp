// The 9:16 viewport rule, the black-bar clear and the component's registration.
#include "ui/CameraResolution.h"

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"

namespace pelmora {

void CameraResolution::RescaleCamera() {
  auto& rs = world().system<engine::RenderSystem>();
  const int32_t width = rs.screenWidth(), height = rs.screenHeight();
  if (width == ScreenSizeX && height == ScreenSizeY) return;
  // Stored first, so a missing camera is reported once per size rather than every frame.
  ScreenSizeX = width;
  ScreenSizeY = height;
  engine::Camera* camera = sceneObject().getComponent<engine::Camera>();
  if (!camera)
    throw engine::MissingReferenceError("CameraResolution on '" + objectName() +
                                        "' has no camera on its object.");
  float a = static_cast<float>(width) / static_cast<float>(height);
  float k = a / kReferenceAspect;
  if (k < 1) {
    camera->setRect({0, (1 - k) * 0.5f, 1, k});
  } else {
    float w = 1 / k;
    camera->setRect({(1 - w) * 0.5f, 0, w, 1});
  }
}

void CameraResolution::onPreCull(engine::Camera& camera) {
  if (!clearBars) return;
  engine::Camera* main = engine::Camera::main(world());
  // Without a main camera the one being drawn is widened instead, so the bars still get cleared.
  if (!main) main = &camera;
  engine::Rect kept = main->rect();
  main->setRect({0, 0, 1, 1});
  world().system<engine::RenderSystem>().clear(true, true, engine::Color::black());
  main->setRect(kept);
}

PELMORA_COMPONENT(CameraResolution, "CameraResolution") {
  t.field("clearBars", &CameraResolution::clearBars);
}

}  // namespace pelmora
