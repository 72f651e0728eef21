// Heading angle in the x-y plane, in degrees.
#include "geometry/OxMath.h"

#include <gtest/gtest.h>

using namespace pelmora;

namespace {

using engine::Vector3;

// Checks the heading from one point to another, measured counter-clockwise from +x and negative
// below it, with z ignored and coinciding points giving 0; (5, 5, 0) to (6, 6, 9) is the step (1,
// 1), so 45.
TEST(OxMath, GetAngleInDegrees) {
  struct Case {
    Vector3 from, to;
    float degrees;
  };
  const Case cases[] = {
      {{0, 0, 0}, {1, 0, 0}, 0},    {{0, 0, 0}, {0, 1, 0}, 90}, {{0, 0, 0}, {-1, 0, 0}, 180},
      {{0, 0, 0}, {0, -1, 0}, -90}, {{0, 0, 0}, {1, 1, 0}, 45}, {{0, 0, 0}, {-1, -1, 0}, -135},
      {{2, 3, 0}, {2, 3, 0}, 0},    {{5, 5, 0}, {6, 6, 9}, 45}, {{0, 0, -7}, {0, 2, 7}, 90},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(OxMath::GetAngle(c.from, c.to), c.degrees, 1e-4f)
        << "(" << c.from.x << ", " << c.from.y << ") to (" << c.to.x << ", " << c.to.y << ")";
  }
}

}  // namespace
