// Screen size storage.
#include "engine/platform/Screen.h"

#include <string>

#include "engine/core/Errors.h"

namespace engine {

namespace {
// A portrait phone screen until a window or a test says otherwise. Per thread: each thread's
// world has its own window (or none).
thread_local int gWidth = 1080;
thread_local int gHeight = 1920;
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

}  // namespace engine
