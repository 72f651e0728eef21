// Runs a scene in the engine's window (or headless): window, world, input and renderer wired
// together, and the frame loop. The game, the autoplay bot and the render tool all use it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/World.h"
#include "engine/platform/WindowInput.h"
#include "engine/platform/sdl2_window.h"

namespace app {

struct HostOptions {
  std::string title = "Pelmora";
  int width = 540, height = 960;
  bool headless = false;
  /// Fixed frame time for headless and scripted runs; real elapsed time when unset.
  std::optional<double> fixedDt;
};

class Host {
 public:
  explicit Host(const HostOptions& options);

  engine::World& world() { return world_; }
  engine::Sdl2Window& window() { return window_; }
  bool headless() const { return window_.headless(); }

  /// Input comes from the window unless a script takes over (nullptr gives it back).
  void setInputSource(engine::InputSource* source);

  /// Runs one frame; false once the user has asked to quit.
  bool frame();
  /// Runs frames until quit, or until `keepGoing` says stop (checked after every frame).
  void run(const std::function<bool()>& keepGoing = {});

  /// Writes the last rendered frame as a PNG; throws engine::Error naming the file on failure.
  void capture(const std::filesystem::path& file);

 private:
  engine::Sdl2Window window_;
  engine::World world_;
  engine::WindowInput windowInput_;
  HostOptions options_;
  double lastTime_ = -1;
};

/// Parses "WIDTHxHEIGHT"; empty when malformed or not positive.
std::optional<std::pair<int, int>> parseSize(const std::string& text);

}  // namespace app
