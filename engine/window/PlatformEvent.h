// Input and window events as the window backend reports them, free of SDL types. The input
// system turns these into its per-frame state (keys held, pointer button 0, wheel axis).
#pragma once

#include <string_view>

#include "engine/math/Vector2.h"

namespace pelmora {

namespace engine {

enum class PlatformEventType {
  KeyDown,      // key, repeat
  KeyUp,        // key
  PointerDown,  // button, position
  PointerUp,    // button, position
  PointerMove,  // position
  Wheel,        // wheel
  TouchDown,    // touchId, position
  TouchMove,    // touchId, position
  TouchUp,      // touchId, position
  TouchCancel,  // touchId
  Resized,      // width, height (screen pixels)
  Quit,
  Suspend,  // minimised, unfocused or hidden: the game pauses and waits for the player
};

struct PlatformEvent {
  PlatformEventType type = PlatformEventType::Quit;
  /// Key name in the engine's key vocabulary: "A".."Z", "Alpha0".."Alpha9", "Space", "Return",
  /// "Escape" (also the Android back button), "Backspace", "Tab", "LeftArrow", "RightArrow",
  /// "UpArrow", "DownArrow", "PageUp", "PageDown", "Home", "End", "Insert", "Delete",
  /// "LeftShift", "RightShift", "LeftControl", "RightControl", "LeftAlt", "RightAlt", "F1".."F12".
  /// Empty for keys outside that list. Points at static storage.
  std::string_view key;
  bool repeat = false;
  /// 0: left mouse button or the first finger; 1: right; 2: middle.
  int button = 0;
  /// Screen pixels, origin at the bottom-left corner.
  Vector2 position;
  /// Vertical wheel movement in notches; positive when turned forward (away from the user).
  float wheel = 0;
  /// The backend's id of a touch, the same from its down to its up or cancel.
  int touchId = 0;
  int width = 0, height = 0;
};

}  // namespace engine

}  // namespace pelmora
