// The Android vibrator: vibrate for a duration or a timed pattern, cancel; `use` switches all of
// it off. Calls go through the engine's Java bridge. Platforms without an Android vibrator
// (desktops, iOS, the web) do nothing and log nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/platform/JavaBridge.h"

namespace pelmora {

namespace Ox {

/// The Android vibrator: vibrate for a duration or a timed pattern, or cancel. Does nothing, and logs
/// nothing, on platforms without one (desktops, iOS, the web).
class Vibration {
 public:
  /// Length of the plain Vibrate(), in milliseconds.
  static constexpr std::int64_t kDefaultMilliseconds = 400;

  // Class-level state is one per thread, like the world each thread runs.
  /// Master switch: while false, every operation does nothing.
  static inline thread_local bool use = true;
  /// The host player's Java class; its static "currentActivity" is the running activity.
  static inline thread_local engine::JavaClass AndroidPlayer;
  /// The running activity, taken from AndroidPlayer on first use.
  static inline thread_local engine::JavaObject AndroidcurrentActivity;
  /// The activity's "vibrator" system service.
  static inline thread_local engine::JavaObject AndroidVibrator;

  /// Vibrates for `milliseconds`.
  static void Vibrate(std::int64_t milliseconds);
  /// Plays a timed pattern: off and on durations in milliseconds, starting with an off time.
  /// `repeat` is the index to repeat from until Cancel(), or -1 to play once.
  static void Vibrate(const std::vector<std::int64_t>& pattern, std::int32_t repeat);
  /// A vibration of the default kind: kDefaultMilliseconds long.
  static void Vibrate();
  /// Stops any vibration.
  static void Cancel();

  /// True when the running platform has an Android vibrator to drive.
  static bool available();

 private:
  /// The vibrator, set up on first use (and again when the Java host has been replaced).
  /// Throws JavaError or MissingReferenceError when the host cannot provide it.
  static const engine::JavaObject& vibrator();
};

}  // namespace Ox

}  // namespace pelmora
