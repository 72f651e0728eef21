// The game's window and OpenGL ES 3.0 context through SDL2, and the Renderer that draws into it.
// Headless runs (--headless, or no display) use SDL's offscreen driver — EGL on Mesa — with the
// same GLES code; the screen is then a framebuffer of the window size that can be read back.
#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/window/Window.h"

namespace pelmora {

namespace engine {

class Sdl2Window final : public WindowBase {
 public:
  /// Opens the window (headless when asked or when there is no display; a window that fails to
  /// open falls back to headless with a warning) and makes the renderer. Throws engine::Error
  /// naming SDL's reason when no OpenGL ES 3 context can be made at all.
  explicit Sdl2Window(const WindowOptions& options = {});
  ~Sdl2Window();
  Sdl2Window(const Sdl2Window&) = delete;
  Sdl2Window& operator=(const Sdl2Window&) = delete;

  bool headless() const { return headless_; }

  /// The window's smallest size for the user, (0, 0) when headless or not resizable.
  std::pair<int, int> minimumSize() const;
  /// Resizes the window, or the headless screen; seen by the next frame like a user's resize.
  void setSize(int width, int height);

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
  bool translate(const void* sdlEvent);  // the one place SDL events become PlatformEvents

  struct Sdl;
  std::unique_ptr<Sdl> sdl_;
  bool headless_ = false;
  bool quit_ = false;
  long long firstFinger_ = -1;  // SDL finger id acting as pointer button 0, -1 when none
};

}  // namespace engine

}  // namespace pelmora
