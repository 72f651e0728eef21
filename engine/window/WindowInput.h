// Feeds the window's events to the engine's per-frame input state: the window pushes
// PlatformEvents as SDL reports them, the world polls them once per frame. Also keeps
// engine::Screen in step with the window's size (resize, rotation).
#pragma once

#include <vector>

#include "engine/input/InputSource.h"
#include "engine/window/PlatformEvent.h"
#include "engine/window/Window.h"

namespace pelmora {

namespace engine {

class WindowInput final : public InputSource {
 public:
  /// Installs itself as the window's event handler.
  explicit WindowInput(Window& window);
  /// Without a window: events come only from push() (tests, replays).
  WindowInput() = default;
  void poll(InputFrame& frame) override;
  /// Translates one backend event (public so tests can feed events without a window).
  void push(const PlatformEvent& e);

 private:
  InputFrame pending_;
  Vector2 lastPointer_;
};

}  // namespace engine

}  // namespace pelmora
