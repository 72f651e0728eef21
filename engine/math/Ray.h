// A half-line from an origin along a normalised direction, and the plane it can hit.
#pragma once

#include <cmath>
#include <optional>

#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction{0, 0, 1};

  Ray() = default;
  Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
  Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
  Vector3 normal{0, 1, 0};
  float distance = 0;  // signed distance of the origin along the normal: dot(n, p) + d = 0

  Plane() = default;
  Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::dot(normal, point)) {}
  Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}

  float getDistanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
  /// Distance along the ray to the plane, when the ray hits it in front of its origin.
  std::optional<float> raycast(const Ray& ray) const {
    float denom = Vector3::dot(normal, ray.direction);
    if (std::fabs(denom) < 1e-8f) return std::nullopt;
    float t = -(Vector3::dot(normal, ray.origin) + distance) / denom;
    if (t < 0) return std::nullopt;
    return t;
  }
};

}  // namespace engine

}  // namespace pelmora
