// Screen size storage.
#include "engine/platform/Screen.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {
// A portrait phone screen until a window or a test says otherwise. Per thread: each thread's
// world has its own window (or none).
thread_local int gWidth = 1080;
thread_local int gHeight = 1920;
thread_local ScreenInsets gInsets;

float edge(float v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

int Screen::width() { return gWidth; }
int Screen::height() { return gHeight; }

void Screen::setSize(int width, int height) {
  if (width < 0 || height < 0)
    throw ArgumentOutOfRangeError("Screen size " + std::to_string(width) + "x" + std::to_string(height) +
                                  " is negative");
  gWidth = width;
  gHeight = height;
}

ScreenInsets Screen::safeInsets() { return gInsets; }

void Screen::setSafeInsets(const ScreenInsets& insets) {
  gInsets = {edge(insets.left), edge(insets.top), edge(insets.right), edge(insets.bottom)};
}

Rect Screen::safeArea(float width, float height) {
  // Each axis: the insets shrink proportionally when together they exceed the screen.
  auto axis = [](float size, float low, float high, float& start, float& length) {
    const float covered = low + high;
    if (covered > size && covered > 0) {
      start = size * (low / covered);
      length = 0;
    } else {
      start = low;
      length = size - covered;
    }
  };
  Rect r;
  axis(width, gInsets.left, gInsets.right, r.x, r.width);
  axis(height, gInsets.bottom, gInsets.top, r.y, r.height);
  return r;
}

}  // namespace engine

}  // namespace pelmora
