// The game's screen in the browser: the page's canvas with a WebGL2 context (the GLES 3.0
// renderer runs on it unchanged), sized to the canvas's CSS box times devicePixelRatio and kept
// so through resizes and rotations, and the page's touch, mouse and keyboard events turned into
// PlatformEvents. engine::Window names this backend in the browser build (Window.h).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/window/Window.h"

namespace pelmora {

namespace engine {

class WebWindow final : public WindowBase {
 public:
  /// Called with true when the page is hidden (another tab, screen off), put away (`pagehide`,
  /// `freeze`) or held sideways on a phone; false when it shows and can be played again.
  using VisibilityHandler = std::function<void(bool hidden)>;

  /// CSS selector of the canvas the page provides.
  static constexpr const char* kCanvas = "#canvas";

  /// Makes a WebGL2 context on the canvas and the renderer. Throws engine::Error saying that
  /// WebGL2 is not available when the browser cannot make one.
  explicit WebWindow(const WindowOptions& options = {});
  ~WebWindow();
  WebWindow(const WebWindow&) = delete;
  WebWindow& operator=(const WebWindow&) = delete;

  bool headless() const { return false; }

  /// Fixes the drawing buffer at this size (the page scales it to the canvas's box).
  void setSize(int width, int height);

  void setVisibilityHandler(VisibilityHandler handler) { visibility_ = std::move(handler); }
  /// Events arrive from the browser between frames and are handed on as they come; this picks up
  /// size changes. A page never asks to quit, so always true.
  bool pollEvents();
  bool quitRequested() const { return false; }

  void beginFrame();
  /// Finishes the passes; the browser shows the frame when the frame callback returns.
  void endFrame();

  // Browser event entry points (called from the html5 callbacks).
  bool onTouch(int type, const void* event);
  bool onMouse(int type, const void* event);
  bool onWheel(const void* event);
  bool onKey(int type, const void* event);
  void onVisibility(bool hidden);
  /// The page was put away or cannot be played now: a Suspend event, then the handler's pause.
  void onPageAway();
  /// The page came back from onPageAway() and is visible.
  void onPageBack();
  /// Suspend events sent so far.
  int suspendsSent() const { return suspends_; }
  /// The page lost focus: whatever is held is let go.
  void onBlur();

 private:
  void refreshSize();
  /// The canvas's drawing buffer takes the size first, then the shared steps (WindowBase).
  void resizeCanvas(int w, int h);
  /// CSS pixels relative to the canvas to screen pixels, origin bottom-left.
  Vector2 fromCss(double x, double y) const;
  /// Everything still held ends: fingers cancelled, button 0 released (the page lost sight of them).
  void cancelHeld();
  /// Everything held ends, then the game is told to pause and wait for the player.
  void suspend();

  int context_ = 0;
  VisibilityHandler visibility_;
  int fixedWidth_ = 0, fixedHeight_ = 0;
  double cssWidth_ = 1, cssHeight_ = 1;
  std::vector<long> touches_;  // ids of the fingers down, in landing order
  long primaryTouch_ = -1;     // the finger acting as pointer button 0, -1 when none
  bool mouseDown_ = false;
  double canvasLeft_ = 0, canvasTop_ = 0;  // CSS pixels, as of the last press on the canvas
  int suspends_ = 0;
};

}  // namespace engine

}  // namespace pelmora
