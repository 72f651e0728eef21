// Orbit camera for looking at an object during development: keeps its object on an orbit around
// a target, looking at a point above it, at a distance the wheel or SetZoom changes. Moving out
// eases, moving in is immediate; SetDegX / SetDegY turn the orbit (for drag or pinch controls
// set up in the scene).
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Transform.h"

namespace pelmora {

/// An orbit camera for looking at an object during development: orbits `target` at a distance
/// the wheel or SetZoom changes, looking at a point above it.
class WowCamera final : public engine::Component {
 public:
  /// The transform orbited; without one the camera stays where it is.
  engine::Ref<engine::Transform> target;
  /// Height of the look-at point above the target.
  float targetHeight = 1.7f;
  /// Start distance, taken up again whenever the component is enabled.
  float distance = 5;
  /// Kept for scenes that set it; not used.
  float offsetFromWall = 0.1f;
  /// Largest orbit distance, in world units.
  float maxDistance = 20;
  /// Smallest orbit distance, in world units.
  float minDistance = 0.6f;
  /// Zoom speed factor.
  float speedDistance = 5;
  /// Turn speed of SetDegX.
  float xSpeed = 200;
  /// Turn speed of SetDegY.
  float ySpeed = 200;
  /// Lower bound of the pitch yDeg, in degrees.
  int yMinLimit = -40;
  /// Upper bound of the pitch yDeg, in degrees.
  int yMaxLimit = 80;
  /// Zoom speed factor.
  int zoomRate = 40;
  /// Kept for scenes that set it; not used.
  float rotationDampening = 3;
  /// Easing rate of the distance when it grows.
  float zoomDampening = 5;
  /// Yaw in degrees (about the vertical axis).
  float xDeg = 0;
  /// Pitch in degrees (about the camera's x axis), held within [yMinLimit, yMaxLimit].
  float yDeg = 0;

  /// Turns the yaw xDeg by xSpeed * delta * 0.02 degrees.
  void SetDegX(float delta);
  /// A positive delta lowers the pitch.
  void SetDegY(float delta);
  /// Below 1 moves closer, above 1 further away, 1 changes nothing; scaled by the frame time.
  void SetZoom(float scaleMultiplier);

  /// The distance in use this frame (easing toward the desired one when moving out).
  float getCurrentDistance() const { return currentDistance; }
  /// The distance asked for by the wheel or SetZoom, within [minDistance, maxDistance].
  float getDesiredDistance() const { return desiredDistance; }

  void onEnable() override;
  void onStart() override;
  void onLateUpdate() override;

 private:
  void resetFromPlacement();
  void zoomBy(float amount);

  float currentDistance = 0;
  float desiredDistance = 0;
  float correctedDistance = 0;
};

}  // namespace pelmora
