// Keyboard keys, with two kinds of names: the enumerator name ("PageUp", as scene files write
// it) and the input name ("page up", as code asks for a key by text).
#pragma once

#include <optional>
#include <string_view>

namespace pelmora {

namespace engine {

// Printable keys carry their ASCII code; the others are numbered from 256 up.
enum class KeyCode : int {
  None = 0,
  Backspace = 8,
  Tab = 9,
  Return = 13,
  Escape = 27,
  Space = 32,
  Alpha0 = '0',
  Alpha1,
  Alpha2,
  Alpha3,
  Alpha4,
  Alpha5,
  Alpha6,
  Alpha7,
  Alpha8,
  Alpha9,
  A = 'a',
  B,
  C,
  D,
  E,
  F,
  G,
  H,
  I,
  J,
  K,
  L,
  M,
  N,
  O,
  P,
  Q,
  R,
  S,
  T,
  U,
  V,
  W,
  X,
  Y,
  Z,
  Delete = 127,
  UpArrow = 256,
  DownArrow,
  RightArrow,
  LeftArrow,
  Insert,
  Home,
  End,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
  LeftShift,
  RightShift,
  LeftControl,
  RightControl,
  LeftAlt,
  RightAlt,
};

/// One past the largest KeyCode value: the size of per-key tables.
inline constexpr int kKeyCodeLimit = static_cast<int>(KeyCode::RightAlt) + 1;

/// The enumerator name ("PageUp", "Alpha1"); empty for a value that is not a key.
std::string_view toString(KeyCode key);
std::optional<KeyCode> keyCodeFromName(std::string_view enumeratorName);

/// The input name ("page up", "1", "left ctrl"); empty for None.
std::string_view keyInputName(KeyCode key);
/// The key with this input name (exact lower case), or empty.
std::optional<KeyCode> keyFromInputName(std::string_view inputName);

}  // namespace engine

}  // namespace pelmora
