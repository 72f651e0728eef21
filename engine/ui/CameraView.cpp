/*
 * Builds camera views from a placement and a lens, and converts points between the world and the
 * screen. Both factories start from the shared placement and then add their projection. Going out,
 * a world point passes through view and projection to viewport and then screen coordinates; coming
 * back, the inverse of the same product turns a pixel into a ray, on which a depth picks the
 * point. The matrices are computed once, so changing the position, rotation or lens fields later
 * does not update them.
 */
#include "engine/ui/CameraView.h"

#include "engine/render/Renderer.h"

namespace pelmora {

namespace engine {

namespace {
// What both projections share: placement, viewport, clip planes and the view matrix.
CameraView placed(Vector3 position, Quaternion rotation, Rect pixelRect, float nearClip, float farClip) {
  // The projection is left to the caller. pixelRect must be filled in here, because both factories
  // read aspect() from it next.
  CameraView v;
  v.position = position;
  v.rotation = rotation;
  v.pixelRect = pixelRect;
  v.nearClipPlane = nearClip;
  v.farClipPlane = farClip;
  v.view = makeViewMatrix(position, rotation);
  return v;
}
}  // namespace

CameraView CameraView::perspective(Vector3 position, Quaternion rotation, float fieldOfView, Rect pixelRect,
                                   float nearClip, float farClip) {
  CameraView v = placed(position, rotation, pixelRect, nearClip, farClip);
  v.fieldOfView = fieldOfView;
  v.projection = Matrix4x4::perspective(fieldOfView, v.aspect(), nearClip, farClip);
  return v;
}

CameraView CameraView::ortho(Vector3 position, Quaternion rotation, float orthographicSize, Rect pixelRect,
                             float nearClip, float farClip) {
  CameraView v = placed(position, rotation, pixelRect, nearClip, farClip);
  v.orthographic = true;
  v.orthographicSize = orthographicSize;
  // Half extents: size 5 on a 1600 x 800 rectangle gives h = 5 and w = 10, a view 20 units wide
  // and 10 high.
  float h = orthographicSize, w = orthographicSize * v.aspect();
  v.projection = Matrix4x4::ortho(-w, w, -h, h, nearClip, farClip);
  return v;
}

// Clip coordinates are divided by w and moved from -1..1 to 0..1: x = 2 with w = 4 gives 0.75. A w
// of zero is replaced by a tiny one, giving huge coordinates instead of a division by zero. Depth
// comes from the forward axis, so it is in world units and negative behind the camera.
Vector3 CameraView::worldToViewportPoint(Vector3 world) const {
  Vector4 clip = projection * (view * Vector4{world.x, world.y, world.z, 1});
  float w = clip.w != 0 ? clip.w : 1e-6f;
  float depth = Vector3::dot(world - position, forward());
  return {(clip.x / w + 1) * 0.5f, (clip.y / w + 1) * 0.5f, depth};
}

Vector3 CameraView::worldToScreenPoint(Vector3 world) const {
  Vector3 vp = worldToViewportPoint(world);
  return {pixelRect.x + vp.x * pixelRect.width, pixelRect.y + vp.y * pixelRect.height, vp.z};
}

// Undoes worldToScreenPoint: with x = 100 and width 400, pixel 400 becomes 0.5 in -1..1. An empty
// rectangle falls back to its centre, 0. The near and far points are the -1 and 1 ends of GL's
// clip depth.
Ray CameraView::screenPointToRay(Vector2 screen) const {
  float nx = pixelRect.width > 0 ? (screen.x - pixelRect.x) / pixelRect.width * 2 - 1 : 0;
  float ny = pixelRect.height > 0 ? (screen.y - pixelRect.y) / pixelRect.height * 2 - 1 : 0;
  Matrix4x4 inv = (projection * view).inverse();
  Vector3 nearPoint = inv.multiplyPoint({nx, ny, -1});
  Vector3 farPoint = inv.multiplyPoint({nx, ny, 1});
  return Ray(nearPoint, farPoint - nearPoint);
}

Vector3 CameraView::screenToWorldPoint(Vector3 screen) const {
  Ray r = screenPointToRay({screen.x, screen.y});
  // Distance is measured along the forward axis, not along the ray.
  float along = Vector3::dot(r.direction, forward());
  // The ray starts on the near plane, so that depth is subtracted first. With start 0.3, along 0.8
  // and a wanted depth of 10, t = 9.7 / 0.8 = 12.125. A ray at right angles to forward yields its
  // origin.
  float start = Vector3::dot(r.origin - position, forward());
  float t = along != 0 ? (screen.z - start) / along : 0;
  return r.getPoint(t);
}

}  // namespace engine

}  // namespace pelmora
