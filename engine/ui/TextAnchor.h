// Where text sits in its rectangle, and where a layout group puts its children: three rows of
// three, upper row first, left to right. value % 3 is the column, value / 3 the row.
#pragma once

namespace pelmora {

namespace engine {

enum class TextAnchor {
  UpperLeft = 0,
  UpperCenter = 1,
  UpperRight = 2,
  MiddleLeft = 3,
  MiddleCenter = 4,
  MiddleRight = 5,
  LowerLeft = 6,
  LowerCenter = 7,
  LowerRight = 8,
};

/// The names scene files use for TextAnchor values.
inline constexpr const char* kTextAnchorNames[] = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                   "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                   "LowerLeft",  "LowerCenter",  "LowerRight"};

}  // namespace engine

}  // namespace pelmora
