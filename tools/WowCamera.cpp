// Orbit placement and zoom of the development orbit camera.
#include "tools/WowCamera.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace pelmora {

using namespace engine;

namespace {

/// Brings an angle within one turn of zero, then clamps it to [lo, hi].
float clampAngle(float angle, float lo, float hi) {
  if (angle < -360) angle += 360;
  if (angle > 360) angle -= 360;
  return clamp(angle, lo, hi);
}

}  // namespace

void WowCamera::resetFromPlacement() {
  // The orbit continues from the yaw the object has now.
  xDeg = transform().eulerAngles().y;
  currentDistance = desiredDistance = correctedDistance = distance;
}

void WowCamera::onEnable() { resetFromPlacement(); }
void WowCamera::onStart() { resetFromPlacement(); }

void WowCamera::SetDegX(float delta) { xDeg += xSpeed * delta * 0.02f; }
void WowCamera::SetDegY(float delta) { yDeg += ySpeed * delta * -0.02f; }

void WowCamera::zoomBy(float amount) {
  // Proportional to the distance, so a step changes it by the same fraction near or far.
  desiredDistance -= amount * world().time().deltaTime() * static_cast<float>(zoomRate) *
                     std::fabs(desiredDistance) * speedDistance;
  desiredDistance = clamp(desiredDistance, minDistance, maxDistance);
}

void WowCamera::SetZoom(float scaleMultiplier) { zoomBy(1 - scaleMultiplier); }

void WowCamera::onLateUpdate() {
  if (!target) return;
  zoomBy(world().input().getAxis(Input::kScrollWheelAxis));

  yDeg = clampAngle(yDeg, static_cast<float>(yMinLimit), static_cast<float>(yMaxLimit));
  // Euler order z, x, y: the pitch is applied before the yaw.
  const Quaternion rotation = Quaternion::euler(yDeg, xDeg, 0);

  correctedDistance = desiredDistance;
  if (correctedDistance > currentDistance)
    currentDistance = lerp(currentDistance, correctedDistance, world().time().deltaTime() * zoomDampening);
  else
    currentDistance = correctedDistance;
  currentDistance = clamp(currentDistance, minDistance, maxDistance);

  transform().setRotation(rotation);
  transform().setPosition(target->position() + Vector3(0, targetHeight, 0) -
                          (rotation * Vector3::forward()) * currentDistance);
}

PELMORA_COMPONENT(WowCamera, "WowCamera") {
  t.field("target", &WowCamera::target);
  t.field("targetHeight", &WowCamera::targetHeight);
  t.field("distance", &WowCamera::distance);
  t.field("offsetFromWall", &WowCamera::offsetFromWall);
  t.field("maxDistance", &WowCamera::maxDistance);
  t.field("minDistance", &WowCamera::minDistance);
  t.field("speedDistance", &WowCamera::speedDistance);
  t.field("xSpeed", &WowCamera::xSpeed);
  t.field("ySpeed", &WowCamera::ySpeed);
  t.field("yMinLimit", &WowCamera::yMinLimit);
  t.field("yMaxLimit", &WowCamera::yMaxLimit);
  t.field("zoomRate", &WowCamera::zoomRate);
  t.field("rotationDampening", &WowCamera::rotationDampening);
  t.field("zoomDampening", &WowCamera::zoomDampening);
  t.field("xDeg", &WowCamera::xDeg);
  t.field("yDeg", &WowCamera::yDeg);
  t.method("SetDegX", &WowCamera::SetDegX);
  t.method("SetDegY", &WowCamera::SetDegY);
  t.method("SetZoom", &WowCamera::SetZoom);
}

}  // namespace pelmora
