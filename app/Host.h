// Runs a scene in the engine's window (or headless): window, world, input and renderer wired
// together, and the frame loop. The game, the autoplay bot and the render tool all use it.
// A logic-only host has no window at all: the world runs with a fixed screen size and draws
// nothing (solver, benchmarks, fast end-to-end tests).
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/window/Window.h"
#include "engine/window/WindowInput.h"

namespace pelmora {

namespace app {

struct HostOptions {
  std::string title = "Pelmora";
  int width = 540, height = 960;
  /// Headless (and logic-only) hosts also keep the sound off.
  bool headless = false;
  /// False: no window and no renderer; the screen is width x height for UI and cameras.
  bool render = true;
  /// Only a frame or a few will be drawn: start-up work that pays off over many frames is skipped.
  bool fewFrames = false;
  /// Fixed display frame time for headless and scripted runs; real elapsed time when unset.
  std::optional<double> fixedDt;
  /// When set, asked once per frame for the time since the last one, in seconds (a display rate,
  /// frame-time jitter); takes the place of fixedDt and the clock.
  std::function<double()> frameTime;
};

class Host {
 public:
  explicit Host(const HostOptions& options);
  ~Host();

  engine::World& world() { return *world_; }
  /// The window; throws engine::Error on a logic-only host.
  engine::Window& window();
  bool hasWindow() const { return window_ != nullptr; }
  bool headless() const { return !window_ || window_->headless(); }
  int screenWidth() const;
  int screenHeight() const;

  /// Input comes from the window unless a script takes over (nullptr gives it back).
  void setInputSource(engine::InputSource* source);

  /// The game's logic and physics step, whatever the display rate: what the level solver proves
  /// at this step is what the player plays.
  static constexpr double kLogicStep = 1.0 / 60;

  /// Runs one display frame: as many logic steps of kLogicStep as the frame's time holds (none
  /// on a fast display now and then, two or more on a slow one), the last one drawn; a frame
  /// with no step draws the latest step again. False once
  /// the user or the game has asked to quit. With `draw` false the frame runs all game logic
  /// (cameras' pre-cull hooks included) but nothing reaches the screen.
  bool frame(bool draw = true);
  /// Takes one event as the window would send it (a script or test may send them too): input,
  /// and Suspend, which pauses a run the player is playing (not one a script plays).
  void handle(const engine::PlatformEvent& event);
  /// Runs frames until quit, or until `keepGoing` says stop (checked after every frame).
  void run(const std::function<bool()>& keepGoing = {});
  /// The next frame of a real-time host takes a nominal frame time instead of the time since the
  /// last one (after the game was paused, e.g. in a hidden browser tab).
  void resetClock() {
    lastTime_ = -1;
    pending_ = 0;
  }
  /// Display frames run so far.
  std::uint64_t frameCount() const { return frames_; }
  /// Logic steps run so far.
  std::uint64_t logicFrameCount() const { return logicFrames_; }

  /// Writes the last rendered frame as a PNG; throws engine::Error naming the file on failure.
  void capture(const std::filesystem::path& file);

 private:
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::World> world_;
  std::unique_ptr<engine::WindowInput> windowInput_;
  HostOptions options_;
  /// Seconds the next frames owe the logic: under one step after every frame.
  double pending_ = 0;
  double lastTime_ = -1;
  std::uint64_t frames_ = 0, logicFrames_ = 0;
  bool scripted_ = false;

  double elapsedSinceLastFrame();
  void step(bool draw);
};

/// Writes PNG bytes to `file` (folders created); throws engine::Error naming the file on failure.
void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace app

}  // namespace pelmora
