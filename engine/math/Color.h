// Linear RGBA colour in [0, 1] floats, and the 8-bit form textures store.
#pragma once

#include <cstdint>

#include "engine/math/Mathf.h"

namespace pelmora {

namespace engine {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;

  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}

  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
  static constexpr Color blue() { return {0, 0, 1, 1}; }
  static constexpr Color yellow() { return {1, 0.92f, 0.016f, 1}; }
  static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }

  constexpr Color operator*(Color o) const { return {r * o.r, g * o.g, b * o.b, a * o.a}; }
  // Alpha is scaled along with the colour, so opaque white times 0.5 is also half transparent.
  // None of these operators clamp, so results may leave [0, 1].
  constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
  constexpr Color operator+(Color o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
  // Compares the floats exactly, so colours that differ only by rounding are unequal.
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color lerp(Color x, Color y, float t) {
    // Without the clamp, a t outside [0, 1] would run past x or y.
    t = clamp01(t);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
  }
};

/// 8-bit-per-channel colour, the pixel format of RGBA32 textures.
struct Color32 {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;

  constexpr Color32() = default;
  constexpr Color32(std::uint8_t r_, std::uint8_t g_, std::uint8_t b_, std::uint8_t a_ = 255)
      : r(r_), g(g_), b(b_), a(a_) {}
  // Explicit because the conversion loses information: channels are clamped to [0, 1] and rounded
  // to 256 levels.
  constexpr explicit Color32(Color c) : r(toByte(c.r)), g(toByte(c.g)), b(toByte(c.b)), a(toByte(c.a)) {}
  // Dividing by a float constant keeps the fraction: 51 becomes 0.2, where an integer division
  // would give 0.
  constexpr Color toColor() const { return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f}; }
  constexpr bool operator==(const Color32&) const = default;

 private:
  // Adding 0.5 before the cast rounds to nearest instead of truncating: 0.5 becomes 127.5, then
  // 128. The clamp has to come first, since 1.2 would otherwise reach 306, which does not fit in a
  // byte.
  static constexpr std::uint8_t toByte(float v) {
    return static_cast<std::uint8_t>(clamp01(v) * 255.0f + 0.5f);
  }
};

}  // namespace engine

}  // namespace pelmora
