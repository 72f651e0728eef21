// Camera projections and point conversions, and its scene-file registration.
#include "engine/render/Camera.h"

#include <cmath>

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace pelmora {

namespace engine {

void Camera::setRect(Rect r) {
  // Kept inside the target, like a viewport can be.
  float x0 = clamp01(r.x), y0 = clamp01(r.y);
  // The far edges are clamped, not the size, so the part outside is cut off: x -0.25 with width 1
  // gives x 0 and width 0.75.
  float x1 = clamp01(r.x + r.width), y1 = clamp01(r.y + r.height);
  // A negative size, or a rectangle wholly outside the target, ends up with size 0 instead of a
  // negative one.
  rect_ = {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
  // A camera may have no world yet, as when its fields are set early; then only rect_ changes. The
  // renderer is told only if this camera is the one being drawn.
  if (RenderSystem* rs = worldPtr() ? world().findSystem<RenderSystem>() : nullptr;
      rs && rs->currentCamera() == this) {
    rs->cameraRectChanged(*this);
  }
}

int Camera::targetWidth() const {
  if (RenderTexture* t = targetTexture.get()) return t->width();
  // Without a world there is no screen to ask; 1 keeps the size nonzero for aspect().
  return worldPtr() ? world().system<RenderSystem>().screenWidth() : 1;
}

int Camera::targetHeight() const {
  if (RenderTexture* t = targetTexture.get()) return t->height();
  return worldPtr() ? world().system<RenderSystem>().screenHeight() : 1;
}

Rect Camera::pixelRect() const {
  auto w = static_cast<float>(targetWidth()), h = static_cast<float>(targetHeight());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

// Rounds to the nearest pixel: a third of 540 stored as 0.333 is 179.82, giving 180.
int Camera::pixelWidth() const { return static_cast<int>(std::lround(pixelRect().width)); }
int Camera::pixelHeight() const { return static_cast<int>(std::lround(pixelRect().height)); }

float Camera::aspect() const {
  Rect p = pixelRect();
  // An empty rectangle counts as square, which keeps a division by zero out of the projection.
  return p.width > 0 && p.height > 0 ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  return makeViewMatrix(transform().position(), transform().rotation());
}

Matrix4x4 Camera::projectionMatrix() const {
  float a = aspect();
  if (orthographic) {
    // The height is fixed and the width follows the aspect: size 5 on a 540 by 960 target spans
    // 2.8125 units to each side.
    return Matrix4x4::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                            nearClipPlane, farClipPlane);
  }
  return Matrix4x4::perspective(fieldOfView, a, nearClipPlane, farClipPlane);
}

Vector3 Camera::worldToViewportPoint(Vector3 p) const {
  Matrix4x4 view = worldToCameraMatrix();
  Vector4 clip = projectionMatrix() * Vector4(view.multiplyPoint3x4(p), 1);
  // View space looks along -z, so the sign is turned to make points in front positive. A point
  // behind the camera gets a negative distance, which callers must check, as its x and y can still
  // fall within 0..1.
  float distance = -view.multiplyPoint3x4(p).z;
  float w = std::fabs(clip.w) < 1e-12f ? 1e-12f : clip.w;
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, distance};
}

Vector3 Camera::viewportToScreenPoint(Vector3 v) const {
  Rect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::screenToViewportPoint(Vector3 s) const {
  Rect p = pixelRect();
  // An empty rectangle has no inverse, so its coordinates become 0.
  return {p.width > 0 ? (s.x - p.x) / p.width : 0, p.height > 0 ? (s.y - p.y) / p.height : 0, s.z};
}

Vector3 Camera::worldToScreenPoint(Vector3 p) const { return viewportToScreenPoint(worldToViewportPoint(p)); }

Vector3 Camera::viewportToWorldPoint(Vector3 v) const {
  // Half the view's height at distance v.z. With a 60 degree field of view and distance 10 it is
  // tan(30°) * 10, about 5.77; orthographic views have the same height at every distance.
  float halfH = orthographic ? orthographicSize : std::tan(fieldOfView * kDeg2Rad * 0.5f) * v.z;
  float halfW = halfH * aspect();
  // Maps 0..1 to -1..1, so 0.5 lands on the view axis. This is the object's own space, where
  // forward is +z, so z is not negated as in the view matrix.
  Vector3 local{(v.x * 2 - 1) * halfW, (v.y * 2 - 1) * halfH, v.z};
  return transform().position() + transform().rotation() * local;
}

Vector3 Camera::screenToWorldPoint(Vector3 s) const { return viewportToWorldPoint(screenToViewportPoint(s)); }

Ray Camera::viewportPointToRay(Vector3 v) const {
  Vector3 onNear = viewportToWorldPoint({v.x, v.y, nearClipPlane});
  // Perspective rays spread out from the camera's position; orthographic ones are all parallel and
  // differ only in origin.
  Vector3 dir = orthographic ? transform().forward() : onNear - transform().position();
  return Ray(onNear, dir);
}

Ray Camera::screenPointToRay(Vector3 s) const { return viewportPointToRay(screenToViewportPoint(s)); }

void Camera::render() { world().system<RenderSystem>().render(*this); }

Camera* Camera::main(World& world) {
  for (Camera* c : world.system<RenderSystem>().cameras()) {
    // The list holds cameras in the order they were added, so with several tagged ones the first
    // still active wins.
    if (c->isActiveAndEnabled() && c->sceneObject().tag() == "MainCamera") return c;
  }
  return nullptr;
}

Camera* Camera::main() {
  World* w = World::current();
  return w ? main(*w) : nullptr;
}

// Enabling adds the camera to the list that main() searches, and disabling removes it.
void Camera::onEnable() { world().system<RenderSystem>().add(*this); }
void Camera::onDisable() { world().system<RenderSystem>().remove(*this); }

PELMORA_COMPONENT(Camera, "Camera") {
  t.field("fieldOfView", &Camera::fieldOfView);
  t.field("orthographic", &Camera::orthographic);
  t.field("orthographicSize", &Camera::orthographicSize);
  t.field("nearClipPlane", &Camera::nearClipPlane);
  t.field("farClipPlane", &Camera::farClipPlane);
  t.field("depth", &Camera::depth);
  t.enumField("clearFlags", &Camera::clearFlags,
              {{"Skybox", CameraClearFlags::Skybox},
               {"SolidColor", CameraClearFlags::SolidColor},
               {"Depth", CameraClearFlags::Depth},
               {"Nothing", CameraClearFlags::Nothing}});
  t.field("backgroundColor", &Camera::backgroundColor);
  t.field("cullingMask", &Camera::cullingMask);
  // Read through setRect() rather than straight into the field, so rectangles from scene files are
  // clamped too.
  t.field("rect", [](Camera& c, const nlohmann::json& j, LoadContext& ctx) {
    Rect r;
    reflect::Codec<Rect>::read(j, r, ctx);
    c.setRect(r);
  });
}

}  // namespace engine

}  // namespace pelmora
