// The input state of the current frame: keys, pointer buttons and position, the scroll wheel and
// touches. The World owns one and calls beginFrame(source) at the start of every frame; "went
// down" and "came up" then mean "in this frame" until the next beginFrame.
#pragma once

#include <bitset>
#include <string_view>
#include <vector>

#include "engine/input/InputSource.h"
#include "engine/input/KeyCode.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  /// Pixels from the lower-left corner.
  Vector2 position;
  /// Movement since the previous frame.
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  /// Pointer buttons 0 (primary) to 4.
  static constexpr int kPointerButtonCount = 5;
  /// The one axis: the scroll wheel's turn this frame, positive away from the user.
  static constexpr std::string_view kScrollWheelAxis = "Mouse ScrollWheel";

  /// Starts a frame: forgets this frame's downs and ups, retires ended touches, then applies what
  /// the source reports.
  void beginFrame(InputSource& source);
  /// Starts a frame without a source: no input, so whatever was still held is released (and
  /// counts as "came up" in this frame).
  void beginFrame();
  /// Applies events to the current frame (also usable on top of a source's events).
  void apply(const InputFrame& frame);
  /// Releases every key, button and touch at once, e.g. when the window loses focus; the releases
  /// count as "came up" in this frame.
  void releaseAll();

  bool getKey(KeyCode key) const;
  bool getKeyDown(KeyCode key) const;
  bool getKeyUp(KeyCode key) const;
  /// By input name ("k", "space", "page up"). Throws ArgumentError for an unknown name.
  bool getKey(std::string_view name) const;
  bool getKeyDown(std::string_view name) const;
  bool getKeyUp(std::string_view name) const;
  bool anyKey() const;
  bool anyKeyDown() const;

  /// Pointer buttons; throw ArgumentOutOfRangeError outside 0..kPointerButtonCount-1.
  bool getMouseButton(int button) const;
  bool getMouseButtonDown(int button) const;
  bool getMouseButtonUp(int button) const;
  /// Pixels from the lower-left corner; z is 0.
  Vector3 mousePosition() const { return Vector3(pointer_); }
  Vector2 pointerPosition() const { return pointer_; }
  Vector2 mouseScrollDelta() const { return scroll_; }

  /// The value of a named axis this frame. Throws ArgumentError for an unknown axis.
  float getAxis(std::string_view axisName) const;
  float getAxisRaw(std::string_view axisName) const { return getAxis(axisName); }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Throws ArgumentOutOfRangeError for an index outside 0..touchCount()-1.
  const Touch& getTouch(int index) const;
  const std::vector<Touch>& touches() const { return touches_; }

 private:
  static KeyCode keyNamed(std::string_view name);
  static void checkButton(int button);
  bool validKey(KeyCode key) const;
  void startFrame();
  Touch* findTouch(int id);

  std::bitset<kKeyCodeLimit> keysHeld_, keysDown_, keysUp_;
  std::bitset<kPointerButtonCount> buttonsHeld_, buttonsDown_, buttonsUp_;
  Vector2 pointer_;
  Vector2 scroll_;
  std::vector<Touch> touches_;
  InputFrame frame_;
};

}  // namespace engine

}  // namespace pelmora
