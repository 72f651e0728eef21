// The device's vibrator, as a seam each platform fills: Android through the Java bridge, the
// browser through its vibrate call. Where no platform filled it (desktops, headless runs) a
// vibration does nothing.
#pragma once

#include <functional>

namespace pelmora {

namespace engine {

class Vibrator {
 public:
  using Hook = std::function<void(int milliseconds)>;

  /// Installs the platform's vibrate call; an empty hook leaves the device still.
  static void setHook(Hook hook);
  /// Whether a platform filled the seam.
  static bool available();
  /// Vibrates for `milliseconds` (nothing for 0 or less, or without a platform hook).
  static void vibrate(int milliseconds);
};

}  // namespace engine

}  // namespace pelmora
