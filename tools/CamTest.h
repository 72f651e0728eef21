// Keyboard and wheel camera for looking around a scene during development: the arrow keys move
// the object in its own axes, A and E turn it about the world's vertical axis, and the scroll
// wheel zooms an orthographic camera in steps that grow with the zoom.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace pelmora {

/// A keyboard and wheel camera for looking around a scene during development (arrow keys, A and E,
/// the wheel for an orthographic zoom).
class CamTest final : public engine::Component {
 public:
  /// The orthographic camera whose size the wheel changes.
  engine::Ref<engine::Camera> IsoCamera;
  /// Movement speed, units per second.
  int cameraVelocity = 10;
  /// Size change per wheel notch; recomputed every frame from the camera's size.
  float cameraZoomStep = 2;

  void onUpdate() override;

 private:
  void KeyboardControl();
  /// Throws MissingReferenceError when IsoCamera is missing.
  void MouseControl();

  /// Degrees turned per frame while A or E is held (not scaled by the frame time).
  float cameraRotationStep = 1;
};

}  // namespace pelmora
