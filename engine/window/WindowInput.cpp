/*
 * Sits between the window's event callback and the per-frame input. Each PlatformEvent goes
 * through push(), which adds it to pending_, and poll() later moves everything gathered so far
 * into the caller's frame. Size changes bypass that buffer and reach Screen at once, while Quit
 * and Suspend leave no trace here.
 */
#include "engine/window/WindowInput.h"

#include "engine/platform/Screen.h"
#include "engine/window/Window.h"

namespace pelmora {

namespace engine {

WindowInput::WindowInput(Window& window) {
  // Gives Screen a size before the first Resized event arrives.
  Screen::setSize(window.width(), window.height());
  // The handler keeps this object's address, so the object must not move or die while the window
  // can still call it.
  window.setEventHandler([this](const PlatformEvent& e) { push(e); });
}

void WindowInput::push(const PlatformEvent& e) {
  switch (e.type) {
    case PlatformEventType::KeyDown:
      if (e.repeat) break;  // held keys stay held; repeats are not new presses
      // A name with no key code is dropped.
      if (auto k = keyCodeFromName(e.key)) pending_.keyDown(*k);
      break;
    case PlatformEventType::KeyUp:
      if (auto k = keyCodeFromName(e.key)) pending_.keyUp(*k);
      break;
    case PlatformEventType::PointerDown:
      lastPointer_ = e.position;
      pending_.pointerDown(e.button, e.position);
      break;
    case PlatformEventType::PointerUp:
      lastPointer_ = e.position;
      pending_.pointerUp(e.button, e.position);
      break;
    case PlatformEventType::PointerMove:
      lastPointer_ = e.position;
      pending_.pointerMove(e.position);
      break;
    case PlatformEventType::Wheel:
      pending_.scroll({0, e.wheel});
      break;
    case PlatformEventType::TouchDown:
      pending_.touchDown(e.touchId, e.position);
      break;
    case PlatformEventType::TouchMove:
      pending_.touchMove(e.touchId, e.position);
      break;
    case PlatformEventType::TouchUp:
      pending_.touchUp(e.touchId, e.position);
      break;
    case PlatformEventType::TouchCancel:
      pending_.touchCancel(e.touchId);
      break;
    case PlatformEventType::Resized:
      // A zero or negative size is ignored, so Screen keeps its last usable one.
      if (e.width > 0 && e.height > 0) Screen::setSize(e.width, e.height);
      break;
    case PlatformEventType::Quit:
    case PlatformEventType::Suspend:  // the host acts on these; they hold no input
      break;
  }
}

void WindowInput::poll(InputFrame& frame) {
  for (const InputEvent& e : pending_.events()) frame.push(e);
  // Without this the next poll would deliver the same events again.
  pending_.clear();
}

}  // namespace engine

}  // namespace pelmora
