#include "engine/platform/DrawingBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace pelmora;

namespace pelmora::engine {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(DrawingBuffer, DeviceResolutionCappedByRatioAndPixelCountOrAsChosen) {
  struct Case {
    double cssW, cssH, device, chosen;
    int w, h;
  } const cases[] = {
      {405, 720, 1, 0, 405, 720},      // below both caps: the device's own
      {390, 844, 3, 0, 780, 1688},     // a DPR-3 phone: 2 per CSS pixel
      {390, 844, 1.5, 0, 585, 1266},   // fractional ratios round to whole pixels
      {1280, 960, 2, 0, 1825, 1369},   // 4.9 million at 2x: scaled to 2.5 million, aspect kept
      {3840, 2160, 1, 0, 2108, 1185},  // a 4K screen at DPR 1 is over the pixel cap too
      {390, 844, 3, 3, 1170, 2532},    // a chosen ratio overrides both caps
      {1280, 960, 2, 2, 2560, 1920},  {390, 844, 3, 100, 1560, 3376},  // ... within 0.25 to 4
      {400, 800, 1, 0.01, 100, 200},
  };
  for (const Case& c : cases) {
    const DrawingBufferSize s = drawingBufferSize(c.cssW, c.cssH, c.device, c.chosen);
    EXPECT_EQ(s.width, c.w) << c.cssW << "x" << c.cssH << " at " << c.device << " chosen " << c.chosen;
    EXPECT_EQ(s.height, c.h) << c.cssW << "x" << c.cssH << " at " << c.device << " chosen " << c.chosen;
    if (c.chosen == 0) {
      EXPECT_LE(double(s.width) * s.height, kMaxDrawingBufferPixels);
    }
  }
}

TEST(DrawingBuffer, SizesAndRatiosThatAreNotPositiveNumbersCountAsOne) {
  for (double bad : {0.0, -3.0, kNaN, kInf, -kInf}) {
    EXPECT_EQ(drawingBufferSize(bad, 10, 1).width, 1) << bad;
    EXPECT_EQ(drawingBufferSize(10, bad, 1).height, 1) << bad;
    const DrawingBufferSize s = drawingBufferSize(100, 50, bad, bad);  // device ratio 1, none chosen
    EXPECT_EQ(s.width, 100) << bad;
    EXPECT_EQ(s.height, 50) << bad;
  }
  const DrawingBufferSize tiny = drawingBufferSize(0.1, 0.1, 0.25);
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
}

}  // namespace
}  // namespace pelmora::engine
