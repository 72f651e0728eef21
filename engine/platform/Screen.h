// The size of the screen (the window's drawable area) in pixels. The window backend sets it when
// the window opens or changes size; tests and headless runs set it themselves.
#pragma once

#include "engine/math/Rect.h"

namespace pelmora {

namespace engine {

/// Pixels at each edge of the screen that a notch, rounded corners or a home indicator cover.
struct ScreenInsets {
  float left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const ScreenInsets&) const = default;
};

class Screen {
 public:
  static int width();
  static int height();
  /// Throws ArgumentOutOfRangeError for a negative size.
  static void setSize(int width, int height);

  /// The part of a `width` x `height` screen (pixels, origin bottom-left) that is not covered:
  /// where the UI's buttons and labels belong. The whole screen unless insets were set; insets
  /// larger than the screen leave an empty area at its centre, never a negative one.
  static Rect safeArea(float width, float height);
  static ScreenInsets safeInsets();
  /// Set by the window backend (the browser reports the page's safe-area insets); negative or
  /// non-finite values count as 0.
  static void setSafeInsets(const ScreenInsets& insets);
};

}  // namespace engine

}  // namespace pelmora
