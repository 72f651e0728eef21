/*
 * Converts between screen points and UI rectangles by meeting a ray with the rectangle's plane.
 * The containment test builds on the local point, which builds on the world point, and a failure
 * at the lowest step is passed up as false.
 */
#include "engine/ui/RectTransformUtility.h"

#include <cmath>

#include "engine/core/Transform.h"

namespace pelmora {

namespace engine::RectTransformUtility {

bool screenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen, const CameraView* cam,
                                        Vector3& world) {
  rect.anchoredPosition();  // brings the Transform up to date
  const Transform& t = rect.transform();
  Vector3 normal = t.rotation() * Vector3::back();
  Vector3 point = t.position();
  Vector3 origin = cam ? cam->screenPointToRay(screen).origin : Vector3{screen.x, screen.y, 0};
  Vector3 dir = cam ? cam->screenPointToRay(screen).direction : Vector3::forward();
  float denom = Vector3::dot(normal, dir);
  if (std::fabs(denom) < 1e-8f) return false;
  // Distance along dir to the plane. The normal's sign cancels out, so either face of the
  // rectangle can be hit.
  float dist = Vector3::dot(normal, point - origin) / denom;
  // Without a camera a negative distance is valid: the ray starts at z = 0, and the plane may lie
  // on either side of it.
  if (cam && dist < 0) return false;
  world = origin + dir * dist;
  return true;
}

bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const CameraView* cam,
                                        Vector2& local) {
  local = Vector2::zero();
  Vector3 world;
  if (!screenPointToWorldPointInRectangle(rect, screen, cam, world)) return false;
  Vector3 l = rect.transform().inverseTransformPoint(world);
  local = {l.x, l.y};
  return true;
}

bool rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const CameraView* cam) {
  Vector2 local;
  if (!screenPointToLocalPointInRectangle(rect, screen, cam, local)) return false;
  Rect r = rect.rect();
  // All four edges count as inside, so two rectangles that share an edge both contain a point on
  // it.
  return local.x >= r.xMin() && local.x <= r.xMax() && local.y >= r.yMin() && local.y <= r.yMax();
}

Vector2 worldToScreenPoint(const CameraView* cam, Vector3 world) {
  if (!cam) return {world.x, world.y};
  Vector3 s = cam->worldToScreenPoint(world);
  return {s.x, s.y};
}

}  // namespace engine::RectTransformUtility

}  // namespace pelmora
