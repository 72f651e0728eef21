// Narrow phase. Every pair reduces to one of four cores: sphere-sphere (closest points of two
// segments or points), point-in-box distance, segment-box distance, and box-box separating axes.
#include "engine/physics/Overlap.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace engine {

namespace {

constexpr float kTiny = 1e-12f;

/// Any unit vector perpendicular to `v` (or up when `v` is zero).
Vector3 perpendicular(Vector3 v) {
  Vector3 c = Vector3::cross(v, std::fabs(v.x) < 0.9f ? Vector3::right() : Vector3::up());
  float m = c.magnitude();
  return m > kTiny ? c / m : Vector3::up();
}

/// Two balls: centres and radii. Covers sphere-sphere, sphere-capsule and capsule-capsule once
/// the closest points of their segments are known.
std::optional<ContactPoint> ballBall(Vector3 ca, float ra, Vector3 cb, float rb, Vector3 fallbackNormal) {
  Vector3 d = cb - ca;
  float distSq = d.sqrMagnitude();
  float reach = ra + rb;
  if (distSq > reach * reach) return std::nullopt;
  float dist = std::sqrt(distSq);
  Vector3 n = dist > 1e-6f ? d / dist : fallbackNormal;
  ContactPoint c;
  c.normal = n;
  c.separation = dist - reach;
  c.point = ((ca + n * ra) + (cb - n * rb)) * 0.5f;
  return c;
}

Vector3 closestOnSegment(Vector3 a, Vector3 b, Vector3 p) {
  Vector3 ab = b - a;
  float len = ab.sqrMagnitude();
  if (len <= kTiny) return a;
  float t = clamp(Vector3::dot(p - a, ab) / len, 0.0f, 1.0f);
  return a + ab * t;
}

/// A box in its own frame: the world-to-local change is a dot product with each axis.
struct BoxFrame {
  Vector3 center;
  Vector3 h;
  BoxAxes ax;

  explicit BoxFrame(const BoxShape& box) : center(box.center), h(box.halfExtents), ax(boxAxes(box)) {}

  Vector3 toLocal(Vector3 p) const {
    Vector3 d = p - center;
    return {Vector3::dot(d, ax.axis[0]), Vector3::dot(d, ax.axis[1]), Vector3::dot(d, ax.axis[2])};
  }
  Vector3 toWorld(Vector3 l) const { return center + ax.axis[0] * l.x + ax.axis[1] * l.y + ax.axis[2] * l.z; }
  Vector3 dirToWorld(Vector3 l) const { return ax.axis[0] * l.x + ax.axis[1] * l.y + ax.axis[2] * l.z; }
  Vector3 clampLocal(Vector3 l) const {
    return {clamp(l.x, -h.x, h.x), clamp(l.y, -h.y, h.y), clamp(l.z, -h.z, h.z)};
  }
};

/// Box against a ball at `p` with radius `r`; the normal points from the box to the ball.
std::optional<ContactPoint> boxBall(const BoxFrame& box, Vector3 p, float r) {
  Vector3 local = box.toLocal(p);
  Vector3 q = box.clampLocal(local);
  Vector3 d = local - q;
  float distSq = d.sqrMagnitude();
  if (distSq > r * r) return std::nullopt;
  ContactPoint c;
  if (distSq > kTiny) {
    float dist = std::sqrt(distSq);
    c.normal = box.dirToWorld(d / dist);
    c.point = box.toWorld(q);
    c.separation = dist - r;
    return c;
  }
  // Centre inside the box: push out through the nearest face.
  int k = 0;
  float best = box.h[0] - std::fabs(local[0]);
  for (int i = 1; i < 3; ++i) {
    float gap = box.h[i] - std::fabs(local[i]);
    if (gap < best) best = gap, k = i;
  }
  float sign = local[k] < 0.0f ? -1.0f : 1.0f;
  Vector3 n;
  n[k] = sign;
  Vector3 onFace = local;
  onFace[k] = sign * box.h[k];
  c.normal = box.dirToWorld(n);
  c.point = box.toWorld(onFace);
  c.separation = -best - r;
  return c;
}

/// Parameter in [0, 1] of the point of segment p0 + t d (box frame) nearest the box. The squared
/// distance to a box is convex and piecewise quadratic in t, with pieces split where a
/// coordinate crosses a face plane, so the minimum of each piece is exact.
float segmentBoxParameter(Vector3 p0, Vector3 d, Vector3 h) {
  float ts[8];
  int n = 0;
  ts[n++] = 0.0f;
  ts[n++] = 1.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) <= kTiny) continue;
    for (float bound : {-h[i], h[i]}) {
      float t = (bound - p0[i]) / d[i];
      if (t > 0.0f && t < 1.0f) ts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i) {  // at most eight entries: insertion sort
    for (int j = i; j > 0 && ts[j] < ts[j - 1]; --j) std::swap(ts[j], ts[j - 1]);
  }
  auto distSqAt = [&](float t) {
    float s = 0;
    for (int i = 0; i < 3; ++i) {
      float c = p0[i] + d[i] * t;
      float e = c > h[i] ? c - h[i] : (c < -h[i] ? -h[i] - c : 0.0f);
      s += e * e;
    }
    return s;
  };
  float bestT = 0.0f, bestD = distSqAt(0.0f);
  for (int k = 0; k + 1 < n; ++k) {
    float t0 = ts[k], t1 = ts[k + 1];
    if (t1 <= t0) continue;
    float tm = (t0 + t1) * 0.5f;
    // Within the piece each coordinate is either inside its slab (no term) or outside one face:
    // e(t) = u + v t, e^2 = v^2 t^2 + 2 u v t + u^2.
    float qa = 0, qb = 0;
    for (int i = 0; i < 3; ++i) {
      float c = p0[i] + d[i] * tm;
      float u, v;
      if (c > h[i]) {
        u = p0[i] - h[i], v = d[i];
      } else if (c < -h[i]) {
        u = -h[i] - p0[i], v = -d[i];
      } else {
        continue;
      }
      qa += v * v;
      qb += 2.0f * u * v;
    }
    float t = qa > kTiny ? clamp(-qb / (2.0f * qa), t0, t1) : t0;
    for (float cand : {t, t1}) {
      float dist = distSqAt(cand);
      if (dist < bestD) bestD = dist, bestT = cand;
    }
  }
  return bestT;
}

std::optional<ContactPoint> boxCapsule(const BoxShape& boxShape, const CapsuleShape& cap) {
  BoxFrame box(boxShape);
  Vector3 p0 = box.toLocal(cap.a);
  Vector3 d = box.toLocal(cap.b) - p0;
  float t = segmentBoxParameter(p0, d, box.h);
  return boxBall(box, cap.a + (cap.b - cap.a) * t, cap.radius);
}

std::optional<ContactPoint> boxBox(const BoxShape& boxA, const BoxShape& boxB) {
  BoxFrame A(boxA), B(boxB);
  const Vector3& ea = A.h;
  const Vector3& eb = B.h;
  float R[3][3], absR[3][3];
  // The epsilon keeps near-parallel edge pairs, whose cross product is almost zero, from
  // producing a false separating axis.
  constexpr float kParallel = 1e-6f;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      R[i][j] = Vector3::dot(A.ax.axis[i], B.ax.axis[j]);
      absR[i][j] = std::fabs(R[i][j]) + kParallel;
    }
  }
  Vector3 t = A.toLocal(B.center);

  // Least-penetration axis. Face axes win ties against edge axes, which give poorer contacts.
  float bestDepth = INFINITY, bestScore = INFINITY;
  Vector3 bestNormal;
  int bestKind = 0;  // 0 face of A, 1 face of B, 2 edge-edge
  auto consider = [&](float dist, float reach, float axisLength, Vector3 axisWorld, float signedDist,
                      int kind) {
    float depth = (reach - dist) / axisLength;
    float score = kind == 2 ? depth / 0.95f : depth;
    if (score < bestScore) {
      bestScore = score;
      bestDepth = depth;
      bestNormal = (signedDist < 0.0f ? -axisWorld : axisWorld) / axisLength;
      bestKind = kind;
    }
  };

  for (int i = 0; i < 3; ++i) {
    float ra = ea[i];
    float rb = eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2];
    float dist = std::fabs(t[i]);
    if (dist > ra + rb) return std::nullopt;
    consider(dist, ra + rb, 1.0f, A.ax.axis[i], t[i], 0);
  }
  for (int j = 0; j < 3; ++j) {
    float ra = ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j];
    float rb = eb[j];
    float s = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    float dist = std::fabs(s);
    if (dist > ra + rb) return std::nullopt;
    consider(dist, ra + rb, 1.0f, B.ax.axis[j], s, 1);
  }
  for (int i = 0; i < 3; ++i) {
    int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * absR[i2][j] + ea[i2] * absR[i1][j];
      float rb = eb[j1] * absR[i][j2] + eb[j2] * absR[i][j1];
      float s = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      float dist = std::fabs(s);
      if (dist > ra + rb) return std::nullopt;
      float len = std::sqrt(std::max(0.0f, 1.0f - R[i][j] * R[i][j]));
      if (len > 1e-3f) consider(dist, ra + rb, len, Vector3::cross(A.ax.axis[i], B.ax.axis[j]), s, 2);
    }
  }

  ContactPoint c;
  c.normal = bestNormal.normalized();
  c.separation = -std::max(0.0f, bestDepth);
  Vector3 onA = A.toWorld(A.clampLocal(A.toLocal(B.center)));
  Vector3 onB = B.toWorld(B.clampLocal(B.toLocal(A.center)));
  c.point = bestKind == 0 ? onA : (bestKind == 1 ? onB : (onA + onB) * 0.5f);
  return c;
}

std::optional<ContactPoint> flipped(std::optional<ContactPoint> c) {
  if (c) c->normal = -c->normal;
  return c;
}

// One overload per ordered pair; std::visit picks it.
struct ContactVisitor {
  std::optional<ContactPoint> operator()(const SphereShape& a, const SphereShape& b) const {
    return ballBall(a.center, a.radius, b.center, b.radius, Vector3::up());
  }
  std::optional<ContactPoint> operator()(const SphereShape& a, const CapsuleShape& b) const {
    Vector3 q = closestOnSegment(b.a, b.b, a.center);
    return ballBall(a.center, a.radius, q, b.radius, perpendicular(b.b - b.a));
  }
  std::optional<ContactPoint> operator()(const CapsuleShape& a, const SphereShape& b) const {
    return flipped((*this)(b, a));
  }
  std::optional<ContactPoint> operator()(const CapsuleShape& a, const CapsuleShape& b) const {
    float s, t;
    closestSegmentParameters(a.a, a.b, b.a, b.b, s, t);
    Vector3 pa = a.a + (a.b - a.a) * s;
    Vector3 pb = b.a + (b.b - b.a) * t;
    Vector3 fallback = Vector3::cross(a.b - a.a, b.b - b.a);
    fallback = fallback.sqrMagnitude() > kTiny ? fallback.normalized() : perpendicular(a.b - a.a);
    return ballBall(pa, a.radius, pb, b.radius, fallback);
  }
  std::optional<ContactPoint> operator()(const BoxShape& a, const BoxShape& b) const { return boxBox(a, b); }
  std::optional<ContactPoint> operator()(const BoxShape& a, const SphereShape& b) const {
    return boxBall(BoxFrame(a), b.center, b.radius);
  }
  std::optional<ContactPoint> operator()(const SphereShape& a, const BoxShape& b) const {
    return flipped((*this)(b, a));
  }
  std::optional<ContactPoint> operator()(const BoxShape& a, const CapsuleShape& b) const {
    return boxCapsule(a, b);
  }
  std::optional<ContactPoint> operator()(const CapsuleShape& a, const BoxShape& b) const {
    return flipped(boxCapsule(b, a));
  }
};

}  // namespace

void closestSegmentParameters(Vector3 p1, Vector3 q1, Vector3 p2, Vector3 q2, float& s, float& t) {
  Vector3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = Vector3::dot(d1, d1), e = Vector3::dot(d2, d2), f = Vector3::dot(d2, r);
  if (a <= kTiny && e <= kTiny) {
    s = t = 0.0f;
    return;
  }
  if (a <= kTiny) {
    s = 0.0f;
    t = clamp(f / e, 0.0f, 1.0f);
    return;
  }
  float c = Vector3::dot(d1, r);
  if (e <= kTiny) {
    t = 0.0f;
    s = clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  float b = Vector3::dot(d1, d2);
  float denom = a * e - b * b;
  // Parallel segments: any s gives a closest pair once t is clamped, so start from 0.
  s = denom > 1e-7f * a * e ? clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
  t = (b * s + f) / e;
  if (t < 0.0f) {
    t = 0.0f;
    s = clamp(-c / a, 0.0f, 1.0f);
  } else if (t > 1.0f) {
    t = 1.0f;
    s = clamp((b - c) / a, 0.0f, 1.0f);
  }
}

std::optional<ContactPoint> findContact(const Shape& a, const Shape& b) {
  return std::visit(ContactVisitor{}, a, b);
}

bool overlaps(const Shape& a, const Shape& b) { return findContact(a, b).has_value(); }

}  // namespace engine

}  // namespace pelmora
