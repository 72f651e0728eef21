// What UI code needs to know of a camera: its view and projection and the pixel rectangle it
// draws into. Screen points are pixels from the lower-left corner of the screen; viewport
// points run from 0 to 1 across the camera's rectangle. Built from a Camera component, or
// directly (tests, the overlay).
#pragma once

#include <optional>

#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

class Camera;

struct CameraView {
  Vector3 position;
  Quaternion rotation;
  Matrix4x4 view;        // world to view (see makeViewMatrix)
  Matrix4x4 projection;  // view to clip
  Rect pixelRect;        // in screen pixels
  bool orthographic = false;
  float fieldOfView = 60;      // vertical, degrees
  float orthographicSize = 5;  // half the view height in world units
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;

  /// A perspective camera at `position` looking along rotation * +z.
  static CameraView perspective(Vector3 position, Quaternion rotation, float fieldOfView, Rect pixelRect,
                                float nearClip = 0.3f, float farClip = 1000);
  static CameraView ortho(Vector3 position, Quaternion rotation, float orthographicSize, Rect pixelRect,
                          float nearClip = 0.3f, float farClip = 1000);

  Vector3 forward() const { return rotation * Vector3::forward(); }
  float aspect() const { return pixelRect.height > 0 ? pixelRect.width / pixelRect.height : 1; }
  /// x, y in screen pixels; z the distance in front of the camera along its forward axis.
  Vector3 worldToScreenPoint(Vector3 world) const;
  /// x, y from 0 to 1 across the camera's rectangle; z as above.
  Vector3 worldToViewportPoint(Vector3 world) const;
  /// The ray from the near plane through a screen point.
  Ray screenPointToRay(Vector2 screen) const;
  /// The world point at `distance` in front of the camera under a screen point.
  Vector3 screenToWorldPoint(Vector3 screen) const;
};

/// The view of a Camera component; empty when there is none (a missing reference) or it cannot
/// draw. Defined where the camera component is.
std::optional<CameraView> cameraViewOf(const Camera* camera);

}  // namespace engine

}  // namespace pelmora
