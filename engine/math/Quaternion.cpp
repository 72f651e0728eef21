/*
 * Derives rotations from directions, blends them, and measures them as an angle or as Euler
 * angles. The general formulas divide by, or take angles from, quantities that vanish in special
 * poses, such as parallel directions, nearly equal rotations or a pitch of 90 degrees. Those poses
 * are caught first and take their own branches. q and -q mean the same rotation, which slerp and
 * angle both have to allow for.
 */
#include "engine/math/Quaternion.h"

namespace pelmora {

namespace engine {

Quaternion Quaternion::lookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.normalized();
  if (f.sqrMagnitude() < 1e-12f) return identity();
  Vector3 r = Vector3::cross(up, f);
  if (r.sqrMagnitude() < 1e-12f) {
    // Looking straight along `up`: any right vector perpendicular to f will do.
    r = Vector3::cross(std::fabs(f.x) < 0.9f ? Vector3::right() : Vector3::forward(), f);
    // Crossing with f again keeps r perpendicular to f. For f = +y the first product is +z and
    // this one +x.
    r = Vector3::cross(f, r);
  }
  r = r.normalized();
  Vector3 u = Vector3::cross(f, r);
  // Rotation matrix with columns r, u, f, turned into a quaternion.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  // The trace equals 4w² - 1, so a positive one means w is large enough to divide by. Otherwise
  // the branches pick the largest of x, y and z, and s is four times the chosen component. A half
  // turn about y has diagonal -1, 1, -1, which gives s = 4 and y = 1.
  float trace = m00 + m11 + m22;
  Quaternion q;
  if (trace > 0) {
    float s = std::sqrt(trace + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.normalized();
}

Quaternion Quaternion::fromToRotation(Vector3 from, Vector3 to) {
  Vector3 a = from.normalized(), b = to.normalized();
  float d = Vector3::dot(a, b);
  if (d >= 1.0f - 1e-6f) return identity();
  // Opposite directions make both the cross product and 1 + d vanish, so a half turn about an axis
  // perpendicular to a is used. Crossing with right() fails when a lies along x, hence the second
  // try with up().
  if (d <= -1.0f + 1e-6f) {
    Vector3 axis = Vector3::cross(Vector3::right(), a);
    if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
    return angleAxis(180.0f, axis);
  }
  Vector3 c = Vector3::cross(a, b);
  // (a x b, 1 + d) is the wanted quaternion times 2cos(half angle), so normalising finishes it
  // without trigonometry. From +x to +y it is (0, 0, 1, 1), which is 90 degrees about z.
  return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quaternion Quaternion::slerp(Quaternion a, Quaternion b, float t) {
  t = clamp01(t);
  float d = dot(a, b);
  // Flipping b leaves its rotation unchanged but makes the blend take the shorter way round.
  if (d < 0) {
    b = {-b.x, -b.y, -b.z, -b.w};
    d = -d;
  }
  // Here sin(th) is close to 0 and dividing by it would be inaccurate. A straight blend is nearly
  // the same curve, but it shortens the quaternion, so it is normalised.
  if (d > 0.9995f) {
    return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                      a.w + (b.w - a.w) * t}
        .normalized();
  }
  float th = std::acos(d);
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return {a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

float Quaternion::angle(Quaternion a, Quaternion b) {
  // The absolute value makes q and -q measure as 0 apart and keeps the result within 0 to 180
  // degrees. Rounding can push d above 1, where acos would return NaN.
  float d = std::fabs(dot(a.normalized(), b.normalized()));
  return d >= 1.0f ? 0.0f : 2.0f * std::acos(d) * kRad2Deg;
}

Vector3 Quaternion::eulerAngles() const {
  // For q = qy * qx * qz the rotation matrix gives m12 = -sin(x).
  Quaternion q = normalized();
  float m12 = 2 * (q.y * q.z - q.w * q.x);
  float ex, ey, ez;
  // Near a pitch of 90 degrees the four terms read below all approach 0, and atan2 would return
  // mostly rounding noise.
  if (std::fabs(m12) < 0.99999f) {
    ex = std::asin(-m12);
    float m02 = 2 * (q.x * q.z + q.w * q.y), m22 = 1 - 2 * (q.x * q.x + q.y * q.y);
    float m10 = 2 * (q.x * q.y + q.w * q.z), m11 = 1 - 2 * (q.x * q.x + q.z * q.z);
    ey = std::atan2(m02, m22);
    ez = std::atan2(m10, m11);
  } else {
    // Gimbal lock: fold z into y.
    ex = m12 < 0 ? kPi / 2 : -kPi / 2;
    float m20 = 2 * (q.x * q.z - q.w * q.y), m00 = 1 - 2 * (q.y * q.y + q.z * q.z);
    ey = std::atan2(-m20, m00);
    ez = 0;
  }
  auto wrap = [](float rad) {
    float d = rad * kRad2Deg;
    d = std::fmod(d, 360.0f);
    // fmod keeps the sign, so -90 becomes 270 here. A tiny negative angle can round up to exactly
    // 360, which the next line turns into 0.
    if (d < 0) d += 360.0f;
    if (d >= 360.0f) d -= 360.0f;
    return d;
  };
  return {wrap(ex), wrap(ey), wrap(ez)};
}

}  // namespace engine

}  // namespace pelmora
