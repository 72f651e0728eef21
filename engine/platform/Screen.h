// The size of the screen (the window's drawable area) in pixels. The window backend sets it when
// the window opens or changes size; tests and headless runs set it themselves.
#pragma once

namespace engine {

class Screen {
 public:
  static int width();
  static int height();
  /// Throws ArgumentOutOfRangeError for a negative size.
  static void setSize(int width, int height);
};

}  // namespace engine
