// The game's window and OpenGL ES 3.0 context through SDL2, and the Renderer that draws into it.
// Headless runs (--headless, or no display) use SDL's offscreen driver — EGL on Mesa — with the
// same GLES code; the screen is then a framebuffer of the window size that can be read back.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "engine/platform/PlatformEvent.h"
#include "engine/render/Renderer.h"

namespace engine {

class Gles3Renderer;

struct WindowOptions {
  std::string title = "Pelmora";
  int width = 540;  // screen pixels; a portrait 9:16 screen by default
  int height = 960;
  bool headless = false;
  bool resizable = true;
  /// The smallest size a user may shrink a resizable window to (half the default 9:16 screen).
  int minWidth = 270;
  int minHeight = 480;
  bool vsync = true;
};

/// True when `args` holds "--headless".
bool headlessRequested(std::span<const std::string> args);
/// False when nothing can show a window: on Linux neither DISPLAY nor WAYLAND_DISPLAY is set, or
/// SDL_VIDEODRIVER asks for the offscreen driver.
bool displayAvailable();

class Sdl2Window {
 public:
  using EventHandler = std::function<void(const PlatformEvent&)>;

  /// Opens the window (headless when asked or when there is no display; a window that fails to
  /// open falls back to headless with a warning) and makes the renderer. Throws engine::Error
  /// naming SDL's reason when no OpenGL ES 3 context can be made at all.
  explicit Sdl2Window(const WindowOptions& options = {});
  ~Sdl2Window();
  Sdl2Window(const Sdl2Window&) = delete;
  Sdl2Window& operator=(const Sdl2Window&) = delete;

  bool headless() const { return headless_; }
  Renderer& renderer();

  /// The screen size in pixels (the drawable area), as of the last pollEvents().
  int width() const { return width_; }
  int height() const { return height_; }
  /// The window's smallest size for the user, (0, 0) when headless or not resizable.
  std::pair<int, int> minimumSize() const;
  /// Resizes the window, or the headless screen; seen by the next frame like a user's resize.
  void setSize(int width, int height);

  /// Receives every translated event; set by the input system.
  void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }
  /// Drains SDL's queue: translates events for the handler, picks up size changes (resize,
  /// rotation). Returns false once the user asked to quit.
  bool pollEvents();
  bool quitRequested() const { return quit_; }

  /// Frame bracket: beginFrame() makes this window's context current, resets the renderer's
  /// counters and targets the screen;
  /// endFrame() finishes the passes and shows the frame (a no-op swap when headless).
  void beginFrame();
  void endFrame();

 private:
  void refreshSize();
  /// Takes a new screen size: renderer first, then a Resized event for the input side.
  void applySize(int w, int h);
  void emit(const PlatformEvent& e);
  bool translate(const void* sdlEvent);  // the one place SDL events become PlatformEvents

  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  std::unique_ptr<Gles3Renderer> renderer_;
  EventHandler handler_;
  bool headless_ = false;
  bool quit_ = false;
  int width_ = 0, height_ = 0;
  long long firstFinger_ = -1;  // SDL finger id acting as pointer button 0, -1 when none
};

}  // namespace engine
