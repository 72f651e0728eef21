// Where per-frame input comes from: a source (the window backend, a script in tests) reports
// what happened since the last frame as an ordered list of events. Order matters: a press and
// a release of the same key in one frame are both seen, and the key ends up released.
#pragma once

#include <vector>

#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"

namespace pelmora {

namespace engine {

struct InputEvent {
  enum class Type {
    KeyDown,
    KeyUp,
    PointerDown,
    PointerUp,
    PointerMove,
    Scroll,
    TouchDown,
    TouchMove,
    TouchUp,
    TouchCancel,
  };
  Type type = Type::KeyDown;
  KeyCode key = KeyCode::None;
  /// Pointer button: 0 primary, 1 secondary, 2 middle.
  int button = 0;
  int touchId = 0;
  /// Pointer or touch position in pixels from the lower-left corner of the screen.
  Vector2 position;
  /// Scroll-wheel turn; y > 0 is away from the user.
  Vector2 delta;
};

/// The events of one frame. Cleared, not rebuilt, each frame.
class InputFrame {
 public:
  void keyDown(KeyCode key) { push(make(InputEvent::Type::KeyDown, key)); }
  void keyUp(KeyCode key) { push(make(InputEvent::Type::KeyUp, key)); }
  void pointerDown(int button, Vector2 position) {
    push(make(InputEvent::Type::PointerDown, {}, button, 0, position));
  }
  void pointerUp(int button, Vector2 position) {
    push(make(InputEvent::Type::PointerUp, {}, button, 0, position));
  }
  void pointerMove(Vector2 position) { push(make(InputEvent::Type::PointerMove, {}, 0, 0, position)); }
  void scroll(Vector2 delta) { push(make(InputEvent::Type::Scroll, {}, 0, 0, {}, delta)); }
  void touchDown(int id, Vector2 position) { push(make(InputEvent::Type::TouchDown, {}, 0, id, position)); }
  void touchMove(int id, Vector2 position) { push(make(InputEvent::Type::TouchMove, {}, 0, id, position)); }
  void touchUp(int id, Vector2 position) { push(make(InputEvent::Type::TouchUp, {}, 0, id, position)); }
  void touchCancel(int id) { push(make(InputEvent::Type::TouchCancel, {}, 0, id)); }
  void push(const InputEvent& event) { events_.push_back(event); }

  const std::vector<InputEvent>& events() const { return events_; }
  void clear() { events_.clear(); }

 private:
  static InputEvent make(InputEvent::Type type, KeyCode key = KeyCode::None, int button = 0, int touchId = 0,
                         Vector2 position = {}, Vector2 delta = {}) {
    InputEvent e;
    e.type = type;
    e.key = key;
    e.button = button;
    e.touchId = touchId;
    e.position = position;
    e.delta = delta;
    return e;
  }

  std::vector<InputEvent> events_;
};

/// Reports one frame of input when asked. Called once per frame, at the start of the frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  virtual void poll(InputFrame& frame) = 0;
};

}  // namespace engine

}  // namespace pelmora
