/*
 * Builds, combines and inverts transforms for column vectors, so in a product the right-hand
 * matrix acts first. Most builders start from the default identity and overwrite only the entries
 * they need, while perspective starts from zeros. Entries are reached either as (row, col) or
 * through the flat array, where m[12], m[13] and m[14] are the translation. The point and vector
 * helpers all go through the Vector4 product and differ in the w they feed in and in what they do
 * with the w that comes out.
 */
#include "engine/math/Matrix4x4.h"

#include <cmath>

namespace pelmora {

namespace engine {

Matrix4x4 Matrix4x4::translate(Vector3 t) {
  Matrix4x4 r;
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// The formulas assume a unit quaternion; other lengths do not give a pure rotation. For 90 degrees
// about z, z and w are both about 0.7071, so r(0, 0) = 0 and r(1, 0) = 1, which sends +x to +y.
Matrix4x4 Matrix4x4::rotate(Quaternion q) {
  float x = q.x, y = q.y, z = q.z, w = q.w;
  Matrix4x4 r;
  r(0, 0) = 1 - 2 * (y * y + z * z);
  r(0, 1) = 2 * (x * y - w * z);
  r(0, 2) = 2 * (x * z + w * y);
  r(1, 0) = 2 * (x * y + w * z);
  r(1, 1) = 1 - 2 * (x * x + z * z);
  r(1, 2) = 2 * (y * z - w * x);
  r(2, 0) = 2 * (x * z - w * y);
  r(2, 1) = 2 * (y * z + w * x);
  r(2, 2) = 1 - 2 * (x * x + y * y);
  return r;
}

Matrix4x4 Matrix4x4::scale(Vector3 s) {
  Matrix4x4 r;
  r.m[0] = s.x;
  r.m[5] = s.y;
  r.m[10] = s.z;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion q, Vector3 s) {
  Matrix4x4 r = rotate(q);
  // Multiplying by a scale matrix on the right scales whole columns, so this equals rotate(q) *
  // scale(s) without a full product. Scaling rows instead would apply the scale after the
  // rotation.
  for (int row = 0; row < 3; ++row) {
    r(row, 0) *= s.x;
    r(row, 1) *= s.y;
    r(row, 2) *= s.z;
  }
  // Written last and unscaled, because the translation is the final step applied to a point.
  r.m[12] = t.x;
  r.m[13] = t.y;
  r.m[14] = t.z;
  return r;
}

// aspect must not be 0 and n must differ from f, as both are divided by. With n = 1 and f = 3,
// r(2, 2) = -2 and r(2, 3) = -3: a point at z = -1 ends at depth -1, and one at z = -3 at 3 / 3 =
// 1.
Matrix4x4 Matrix4x4::perspective(float fovYDeg, float aspect, float n, float f) {
  float t = 1.0f / std::tan(fovYDeg * kDeg2Rad * 0.5f);
  Matrix4x4 r = zero();
  r(0, 0) = t / aspect;
  r(1, 1) = t;
  r(2, 2) = (f + n) / (n - f);
  r(2, 3) = 2 * f * n / (n - f);
  // Copies -z into w, so the later divide by w shrinks distant points.
  r(3, 2) = -1;
  return r;
}

// Maps each range onto [-1, 1]: with l = 0 and rt = 800, x = 0 goes to -1 and x = 800 to 1. The
// bottom row stays that of the identity, so w is unchanged. Each pair of bounds must differ, or
// the division is by zero.
Matrix4x4 Matrix4x4::ortho(float l, float rt, float b, float t, float n, float f) {
  Matrix4x4 r;
  r(0, 0) = 2 / (rt - l);
  r(1, 1) = 2 / (t - b);
  r(2, 2) = -2 / (f - n);
  r(0, 3) = -(rt + l) / (rt - l);
  r(1, 3) = -(t + b) / (t - b);
  r(2, 3) = -(f + n) / (f - n);
  return r;
}

Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  // The product is gathered in a separate matrix, because each result entry still needs the
  // operands' original values.
  Matrix4x4 r = zero();
  for (int c = 0; c < 4; ++c)
    for (int row = 0; row < 4; ++row) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += (*this)(row, k) * o(k, c);
      r(row, c) = s;
    }
  return r;
}

Vector4 Matrix4x4::operator*(Vector4 v) const {
  Vector4 r;
  for (int row = 0; row < 4; ++row)
    r[row] = (*this)(row, 0) * v.x + (*this)(row, 1) * v.y + (*this)(row, 2) * v.z + (*this)(row, 3) * v.w;
  return r;
}

Vector3 Matrix4x4::multiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  // A w of 0 has no finite point to divide down to, so x, y and z are returned undivided.
  return r.w != 0 ? Vector3{r.x / r.w, r.y / r.w, r.z / r.w} : r.xyz();
}

// Ignores the resulting w, so it matches multiplyPoint only when the bottom row is 0, 0, 0, 1. A
// perspective matrix needs multiplyPoint.
Vector3 Matrix4x4::multiplyPoint3x4(Vector3 p) const { return (*this * Vector4(p, 1)).xyz(); }
// w = 0 cancels the translation column, while rotation and scale still apply, so the length of v
// may change.
Vector3 Matrix4x4::multiplyVector(Vector3 v) const { return (*this * Vector4(v, 0)).xyz(); }

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) r(i, j) = (*this)(j, i);
  return r;
}

// Fills inv with the signed cofactors, already transposed, then divides by the determinant. For
// scale(2, 4, 1), inv[0] = 4 and det = 8, giving 0.5 in the first entry.
Matrix4x4 Matrix4x4::inverse() const {
  const auto& a = m;
  std::array<float, 16> inv{};
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
           a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
           a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
           a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
            a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
           a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
           a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
           a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
            a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
           a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
           a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
            a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
            a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
           a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
           a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
            a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
            a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  // Reuses the four cofactors belonging to a[0] to a[3], so no separate determinant expansion is
  // needed.
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 r = zero();
  // A singular matrix, such as one with a zero scale on an axis, yields all zeros. The test is
  // exact, so a nearly singular matrix still goes through and gives very large entries.
  if (det == 0) return r;
  float invDet = 1.0f / det;
  for (int i = 0; i < 16; ++i) r.m[i] = inv[i] * invDet;
  return r;
}

}  // namespace engine

}  // namespace pelmora
