/*
 * Scales both CSS sides by one ratio, so the aspect holds up to rounding. A usable chosen ratio
 * bypasses the device ratio and its caps.
 */
#include "engine/platform/DrawingBuffer.h"

#include <algorithm>
#include <cmath>

namespace pelmora {

namespace engine {
namespace {

double positiveOr1(double v) { return std::isfinite(v) && v > 0 ? v : 1.0; }

// The upper bound comes before the cast, since converting a double too large for an int is
// undefined.
int pixels(double v) { return std::max(1, static_cast<int>(std::min(v, 65536.0))); }

}  // namespace

DrawingBufferSize drawingBufferSize(double cssWidth, double cssHeight, double deviceRatio,
                                    double chosenRatio) {
  const double w = positiveOr1(cssWidth), h = positiveOr1(cssHeight);
  if (std::isfinite(chosenRatio) && chosenRatio > 0) {
    const double ratio = std::clamp(chosenRatio, kMinChosenRatio, kMaxChosenRatio);
    return {pixels(w * ratio + 0.5), pixels(h * ratio + 0.5)};
  }
  const double ratio = std::min(positiveOr1(deviceRatio), kMaxDrawingBufferRatio);
  // The ratio at which the buffer meets the pixel cap: 1000 x 1000 gives about 1.58, below a
  // device ratio of 2, hence 1581 x 1581.
  const double fitting = std::sqrt(kMaxDrawingBufferPixels / (w * h));
  if (ratio <= fitting) return {pixels(w * ratio + 0.5), pixels(h * ratio + 0.5)};
  return {pixels(w * fitting), pixels(h * fitting)};  // rounded down: never over the count
}

}  // namespace engine

}  // namespace pelmora
