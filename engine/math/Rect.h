// Axis-aligned rectangle given by its lower-left corner and size (viewports, UI rectangles).
#pragma once

#include "engine/math/Vector2.h"

namespace pelmora {

namespace engine {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  constexpr Rect() = default;
  // Sizes are stored as given; a negative width or height makes contains() false for every point.
  constexpr Rect(float x_, float y_, float w, float h) : x(x_), y(y_), width(w), height(h) {}

  constexpr float xMin() const { return x; }
  constexpr float yMin() const { return y; }
  constexpr float xMax() const { return x + width; }
  constexpr float yMax() const { return y + height; }
  constexpr Vector2 position() const { return {x, y}; }
  constexpr Vector2 size() const { return {width, height}; }
  constexpr Vector2 center() const { return {x + width / 2, y + height / 2}; }
  constexpr Vector2 min() const { return {x, y}; }
  constexpr Vector2 max() const { return {x + width, y + height}; }
  // The lower and left edges belong to the rectangle, the upper and right ones do not. With x = 0
  // and width = 10, 0 is inside and 10 is not, so a point on a shared edge falls in just one of
  // two neighbours.
  constexpr bool contains(Vector2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  // The strict comparisons mean rectangles that only share an edge do not overlap.
  constexpr bool overlaps(const Rect& o) const {
    return o.xMax() > x && o.x < xMax() && o.yMax() > y && o.y < yMax();
  }
  // Takes two corners rather than a size: minMax(1, 2, 4, 6) is 3 wide and 4 high.
  static constexpr Rect minMax(float xmin, float ymin, float xmax, float ymax) {
    return {xmin, ymin, xmax - xmin, ymax - ymin};
  }
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace engine

}  // namespace pelmora
