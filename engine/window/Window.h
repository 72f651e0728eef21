// The game's window: what every backend shares (the screen size, the renderer that draws into
// it, the handler that receives its events) lives in WindowBase; a backend adds only how it
// talks to its platform: SDL2 on desktops, a real window or headless (sdl2_window.h), and the
// page's canvas in the browser (web_window.h). Code above the platform layer names engine::Window,
// chosen here, once.
#pragma once

#include <functional>
#include <memory>
#include <span>
#include <string>

#include "engine/render/Renderer.h"
#include "engine/window/PlatformEvent.h"

namespace pelmora::engine {

class Gles3Renderer;

struct WindowOptions {
  std::string title = "Pelmora";
#if defined(__EMSCRIPTEN__)
  /// A fixed drawing-buffer size in pixels; 0 follows the canvas's CSS size x devicePixelRatio.
  int width = 0;
  int height = 0;
#else
  int width = 540;  // screen pixels; a portrait 9:16 screen by default
  int height = 960;
#endif
  bool headless = false;  // the browser ignores it: a page always has its canvas
  bool resizable = true;
  /// The smallest size a user may shrink a resizable desktop window to (half the default 9:16
  /// screen).
  int minWidth = 270;
  int minHeight = 480;
  bool vsync = true;
  /// Only a frame or a few will be drawn (`pelmora render`): a software rasteriser (Mesa's
  /// llvmpipe) is asked to compile its shader code without optimising it, which costs more at
  /// the start than it saves over so few frames; the pixels are the same. Applies to the first
  /// window of the process; an operator's own GALLIVM_PERF is left as it is.
  bool fewFrames = false;
};

/// True when `args` holds "--headless" (never in the browser).
bool headlessRequested(std::span<const std::string> args);
/// False when nothing can show a window: on Linux neither DISPLAY nor WAYLAND_DISPLAY is set, or
/// SDL_VIDEODRIVER asks for the offscreen driver. The browser always has its page.
bool displayAvailable();

class WindowBase {
 public:
  using EventHandler = std::function<void(const PlatformEvent&)>;

  WindowBase(const WindowBase&) = delete;
  WindowBase& operator=(const WindowBase&) = delete;

  Renderer& renderer();

  /// The screen size in pixels (the drawable area, or the browser's drawing buffer), as of the
  /// last pollEvents().
  int width() const { return width_; }
  int height() const { return height_; }

  /// Receives every translated event; set by the input system.
  void setEventHandler(EventHandler handler) { handler_ = std::move(handler); }

 protected:
  WindowBase();
  ~WindowBase();  // a backend frees the renderer first, while its context is still current

  /// Takes a new screen size: the renderer first (once made), then a Resized event for the input
  /// side. Nothing happens when the size is the one already taken.
  void applySize(int w, int h);
  void emit(const PlatformEvent& e);

  std::unique_ptr<Gles3Renderer> renderer_;
  int width_ = 0, height_ = 0;

 private:
  EventHandler handler_;
};

#if defined(__EMSCRIPTEN__)
class WebWindow;
using Window = WebWindow;
#else
class Sdl2Window;
using Window = Sdl2Window;
#endif

}  // namespace pelmora::engine

#if defined(__EMSCRIPTEN__)
#include "engine/window/web_window.h"
#else
#include "engine/window/sdl2_window.h"
#endif
