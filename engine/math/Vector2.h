// Two-component single-precision vector (screen points, UI sizes, 2D geometry).
#pragma once

#include <cmath>

#include "engine/math/Mathf.h"

namespace pelmora {

namespace engine {

struct Vector2 {
  float x = 0, y = 0;

  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

  static constexpr Vector2 zero() { return {0, 0}; }
  static constexpr Vector2 one() { return {1, 1}; }
  static constexpr Vector2 up() { return {0, 1}; }
  static constexpr Vector2 right() { return {1, 0}; }

  constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vector2 operator-() const { return {-x, -y}; }
  constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
  // Has no guard against s = 0, which gives infinities or NaN; normalized() tests the length
  // before using it.
  constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
  constexpr Vector2& operator+=(Vector2 o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  constexpr Vector2& operator-=(Vector2 o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  constexpr Vector2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  // Exact comparison, so results of different calculations may differ by rounding and compare
  // unequal.
  constexpr bool operator==(const Vector2&) const = default;

  float magnitude() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing lengths, but the limit must be squared too: (3, 4)
  // gives 25, not 5.
  constexpr float sqrMagnitude() const { return x * x + y * y; }
  Vector2 normalized() const {
    float m = magnitude();
    // A vector no longer than kEpsilon becomes zero instead of dividing by almost nothing, so
    // callers cannot assume the result has length 1.
    return m > kEpsilon ? *this / m : zero();
  }
  static constexpr float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
  /// z of the 3D cross product: positive when b turns counter-clockwise from a.
  static constexpr float cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }
  static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
  // Multiplies component by component: (2, 3) and (4, 5) give (8, 15), unlike dot, which adds the
  // products to 23.
  static constexpr Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
  static constexpr Vector2 lerp(Vector2 a, Vector2 b, float t) {
    // Keeps the result on the segment between a and b, so t = 1.5 gives the same point as t = 1.
    t = clamp01(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
  }
};

// Lets the scalar stand on the left, which a member operator cannot offer.
constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

}  // namespace engine

}  // namespace pelmora
