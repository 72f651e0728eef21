// Frame time of one world. The clock is injected: World::step(dt) advances it by exactly dt
// (tests, autoplay), the game loop feeds it real elapsed time.
#pragma once

#include <cstdint>

namespace pelmora {

namespace engine {

/// Frame time of one world, advanced by World::step: exactly dt in tests, elapsed time in the game.
class Time {
 public:
  /// Scaled duration of the current frame, in seconds.
  float deltaTime() const { return static_cast<float>(delta_); }
  /// Duration of the current frame in seconds, before the time scale.
  float unscaledDeltaTime() const { return static_cast<float>(unscaledDelta_); }
  /// Scaled game time at the start of the current frame.
  float time() const { return static_cast<float>(time_); }
  /// time() at full precision, for long runs.
  double timeAsDouble() const { return time_; }
  /// Unscaled game time at the start of the current frame, in seconds.
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  /// unscaledTime() at full precision, for long runs.
  double unscaledTimeAsDouble() const { return unscaledTime_; }
  /// How fast game time runs against real time: 1 by default, 0 frozen.
  float timeScale() const { return scale_; }
  /// Negative scales are clamped to 0 (a frozen game).
  void setTimeScale(float s) { scale_ = s < 0 ? 0 : s; }
  /// The number of frames started so far.
  std::uint64_t frameCount() const { return frames_; }

  /// Starts a new frame of `unscaledDt` seconds.
  void advance(double unscaledDt) {
    if (unscaledDt < 0) unscaledDt = 0;
    unscaledDelta_ = unscaledDt;
    delta_ = unscaledDt * scale_;
    unscaledTime_ += unscaledDt;
    time_ += delta_;
    ++frames_;
  }

 private:
  double delta_ = 0, unscaledDelta_ = 0, time_ = 0, unscaledTime_ = 0;
  float scale_ = 1;
  std::uint64_t frames_ = 0;
};

}  // namespace engine

}  // namespace pelmora
