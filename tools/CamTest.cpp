// Keyboard movement and wheel zoom of the development camera.
#include "tools/CamTest.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace pelmora {

using namespace engine;

// Moves and turns this object from the keyboard, then zooms the referenced camera from the scroll
// wheel, on each update. The keyboard part acts on the component's own transform and the wheel
// part on IsoCamera, which may be another object. Since the keyboard goes first, movement still
// happens on a frame where a missing IsoCamera makes the wheel part throw.
void CamTest::onUpdate() {
  KeyboardControl();
  MouseControl();
}

void CamTest::KeyboardControl() {
  const Input& input = world().input();
  const float step = static_cast<float>(cameraVelocity) * world().time().deltaTime();
  Transform& t = transform();
  if (input.getKey(KeyCode::LeftArrow)) {
    t.translate(Vector3::left() * step);
    // Sideways movement also climbs or sinks by 0.4 of the step, and the right arrow mirrors it
    // exactly.
    t.translate(Vector3::up() * (0.4f * step));
  }
  if (input.getKey(KeyCode::RightArrow)) {
    t.translate(Vector3::right() * step);
    t.translate(Vector3::down() * (0.4f * step));
  }
  if (input.getKey(KeyCode::UpArrow)) t.translate(Vector3::up() * step);
  if (input.getKey(KeyCode::DownArrow)) t.translate(Vector3::down() * step);
  if (input.getKey(KeyCode::A)) t.rotateAround(t.position(), Vector3::up(), cameraRotationStep);
  if (input.getKey(KeyCode::E)) t.rotateAround(t.position(), Vector3::down(), cameraRotationStep);
}

void CamTest::MouseControl() {
  if (!IsoCamera) throw MissingReferenceError("IsoCamera is missing.");
  Camera& camera = *IsoCamera;
  const float size = camera.orthographicSize;
  // The size before the change picks the step: 20 zooms in by 10 to 10, and 50 by 20 to 30.
  cameraZoomStep = size < 8.5f ? 1 : size < 20 ? 5 : size < 50 ? 10 : 20;
  // One notch per frame, however far the wheel turned.
  const float wheel = world().input().getAxis(Input::kScrollWheelAxis);
  if (wheel < 0) camera.orthographicSize = clamp(size + cameraZoomStep, 1, 50);
  if (wheel > 0) camera.orthographicSize = clamp(size - cameraZoomStep, 1, 50);
}

PELMORA_COMPONENT(CamTest, "CamTest") {
  t.field("IsoCamera", &CamTest::IsoCamera);
  t.field("cameraVelocity", &CamTest::cameraVelocity);
  t.field("cameraZoomStep", &CamTest::cameraZoomStep);
}

}  // namespace pelmora
