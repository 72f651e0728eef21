// What the window backends share: the renderer they own and how a new screen size and events
// reach the rest of the engine.
#include "engine/window/Window.h"

#include "engine/render/gles3_renderer.h"

namespace pelmora {

namespace engine {

WindowBase::WindowBase() = default;
WindowBase::~WindowBase() = default;

Renderer& WindowBase::renderer() { return *renderer_; }

void WindowBase::applySize(int w, int h) {
  if (w == width_ && h == height_) return;
  width_ = w;
  height_ = h;
  if (renderer_) renderer_->setScreenSize(w, h);
  PlatformEvent e;
  e.type = PlatformEventType::Resized;
  e.width = w;
  e.height = h;
  emit(e);
}

void WindowBase::emit(const PlatformEvent& e) {
  if (handler_) handler_(e);
}

}  // namespace engine

}  // namespace pelmora
