// Integer 2D vector value type (grid cells, tile coordinates). Arithmetic wraps around in 32-bit
// two's complement instead of overflowing.
#pragma once

#include <any>
#include <cstdint>
#include <tuple>

namespace pelmora {

/// An integer 2D vector (grid cells, tile coordinates) whose arithmetic wraps around in 32-bit two's
/// complement instead of overflowing.
struct IntVector2 {
  /// The horizontal component (column).
  int32_t x = 0;
  /// The vertical component (row).
  int32_t y = 0;

  constexpr IntVector2() = default;
  /// The vector (x_, y_).
  constexpr IntVector2(int32_t x_, int32_t y_) : x(x_), y(y_) {}

  /// (1, 1).
  static constexpr IntVector2 one() { return {1, 1}; }

  /// Component-wise sum, wrapping around.
  friend constexpr IntVector2 operator+(IntVector2 a, IntVector2 b) { return {add(a.x, b.x), add(a.y, b.y)}; }
  /// Component-wise difference, wrapping around.
  friend constexpr IntVector2 operator-(IntVector2 a, IntVector2 b) { return {sub(a.x, b.x), sub(a.y, b.y)}; }
  /// Each component times `d`, wrapping around.
  friend constexpr IntVector2 operator*(IntVector2 a, int32_t d) { return {mul(a.x, d), mul(a.y, d)}; }
  /// Each component times `d`, wrapping around.
  friend constexpr IntVector2 operator*(int32_t d, IntVector2 a) { return a * d; }
  /// Each component divided by `d`, truncated toward zero. Throws engine::ArgumentError for d == 0;
  /// -2147483648 / -1 wraps to -2147483648 like the other operations.
  friend IntVector2 operator/(IntVector2 a, int32_t d);
  /// Equal when both components are.
  friend constexpr bool operator==(IntVector2, IntVector2) = default;

  /// Compares with a value that must hold an IntVector2: engine::InvalidCastError for another type,
  /// engine::MissingReferenceError for no value at all.
  bool Equals(const std::any& other) const;
  /// The same as ==.
  bool Equals(IntVector2 other) const { return *this == other; }
  /// The same for every value: equal values must hash alike, and this never breaks that.
  int32_t GetHashCode() const { return 1; }

 private:
  static constexpr int32_t add(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
  }
  static constexpr int32_t sub(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
  }
  static constexpr int32_t mul(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) * static_cast<uint32_t>(b));
  }
};

/// The members the engine's JSON serializer and scene-file reader store, found by
/// argument-dependent lookup (the same hook PELMORA_JSON_RECORD writes), so this layer needs no
/// engine header: a record member is {"x":3,"y":4}; a scene-file field is that or [3, 4].
/// One stored member of IntVector2, as pelmoraJsonFields lists them.
struct IntVector2Member {
  /// The member's key in JSON and scene files ("x", "y").
  const char* name;
  /// The member it stands for.
  int32_t IntVector2::*member;
};
inline auto pelmoraJsonFields(const IntVector2*) {
  return std::make_tuple(IntVector2Member{"x", &IntVector2::x}, IntVector2Member{"y", &IntVector2::y});
}

}  // namespace pelmora
