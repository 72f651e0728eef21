// Unit quaternion rotation. Euler angles are degrees and turn a vector about z, then x, then y,
// so a camera's pitch (x) is applied before its yaw (y).
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

struct Quaternion {
  float x = 0, y = 0, z = 0, w = 1;

  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

  static constexpr Quaternion identity() { return {0, 0, 0, 1}; }

  /// Rotation by `deg` degrees about `axis` (need not be normalised).
  static Quaternion angleAxis(float deg, Vector3 axis) {
    Vector3 n = axis.normalized();
    float h = deg * kDeg2Rad * 0.5f;
    float s = std::sin(h);
    return {n.x * s, n.y * s, n.z * s, std::cos(h)};
  }
  static Quaternion euler(float xDeg, float yDeg, float zDeg) {
    return angleAxis(yDeg, Vector3::up()) * angleAxis(xDeg, Vector3::right()) *
           angleAxis(zDeg, Vector3::forward());
  }
  static Quaternion euler(Vector3 deg) { return euler(deg.x, deg.y, deg.z); }

  /// Rotation that turns +z onto `forward` with +y as close to `up` as possible.
  static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up());
  /// Shortest rotation turning direction `from` onto `to`.
  static Quaternion fromToRotation(Vector3 from, Vector3 to);
  static Quaternion slerp(Quaternion a, Quaternion b, float t);
  static float angle(Quaternion a, Quaternion b);

  /// Euler angles in degrees, each in [0, 360), inverse of euler() for the z-x-y order.
  Vector3 eulerAngles() const;

  constexpr Quaternion conjugate() const { return {-x, -y, -z, w}; }
  Quaternion inverse() const {
    float n = x * x + y * y + z * z + w * w;
    return n > 0 ? Quaternion{-x / n, -y / n, -z / n, w / n} : identity();
  }
  Quaternion normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    return n > 0 ? Quaternion{x / n, y / n, z / n, w / n} : identity();
  }
  static constexpr float dot(Quaternion a, Quaternion b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }

  constexpr Quaternion operator*(Quaternion q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  constexpr Vector3 operator*(Vector3 v) const {
    // v' = v + 2w(u x v) + 2u x (u x v), u = (x, y, z)
    Vector3 u{x, y, z};
    Vector3 t = Vector3::cross(u, v) * 2.0f;
    return v + t * w + Vector3::cross(u, t);
  }
  constexpr bool operator==(const Quaternion&) const = default;
};

}  // namespace engine

}  // namespace pelmora
