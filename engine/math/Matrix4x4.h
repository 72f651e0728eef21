// 4x4 single-precision matrix, column-major (as OpenGL expects), acting on column vectors.
#pragma once

#include <array>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"
#include "engine/math/Vector4.h"

namespace pelmora {

namespace engine {

struct Matrix4x4 {
  /// m[col * 4 + row]
  std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

  static Matrix4x4 identity() { return {}; }
  static Matrix4x4 zero() {
    Matrix4x4 r;
    r.m.fill(0);
    return r;
  }
  static Matrix4x4 translate(Vector3 t);
  static Matrix4x4 rotate(Quaternion q);
  static Matrix4x4 scale(Vector3 s);
  /// Translation * rotation * scale.
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  /// Right-handed view space looking down -z, clip z in [-1, 1] (OpenGL).
  static Matrix4x4 perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 ortho(float left, float right, float bottom, float top, float zNear, float zFar);

  float operator()(int row, int col) const { return m[col * 4 + row]; }
  float& operator()(int row, int col) { return m[col * 4 + row]; }

  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector4 operator*(Vector4 v) const;
  bool operator==(const Matrix4x4&) const = default;

  Vector3 multiplyPoint(Vector3 p) const;  // with perspective divide
  Vector3 multiplyPoint3x4(Vector3 p) const;
  Vector3 multiplyVector(Vector3 v) const;
  Vector3 getPosition() const { return {m[12], m[13], m[14]}; }
  Matrix4x4 inverse() const;
  Matrix4x4 transpose() const;
};

}  // namespace engine

}  // namespace pelmora
