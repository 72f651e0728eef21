// An input source that plays a script: events scheduled for numbered frames, so tests can play
// gestures frame by frame. Frame 0 is the first poll, frame 1 the second, and so on; events of a
// frame are reported in the order they were scheduled.
#pragma once

#include <map>
#include <vector>

#include "engine/input/InputSource.h"

namespace pelmora {

namespace engine {

class ScriptedInput : public InputSource {
 public:
  /// Every scheduling call throws ArgumentOutOfRangeError for a frame that was already played.
  ScriptedInput& pressKey(int frame, KeyCode key);
  ScriptedInput& releaseKey(int frame, KeyCode key);
  /// Down on `frame`, up on the next one.
  ScriptedInput& tapKey(int frame, KeyCode key);

  /// Moves the pointer to `position` and presses the button there.
  ScriptedInput& pressPointer(int frame, Vector2 position, int button = 0);
  ScriptedInput& releasePointer(int frame, Vector2 position, int button = 0);
  ScriptedInput& movePointer(int frame, Vector2 position);
  /// Press at `from` on `fromFrame`, one evenly spaced move per frame in between, release at
  /// `to` on `toFrame` (which must not be before `fromFrame`).
  ScriptedInput& dragPointer(int fromFrame, Vector2 from, int toFrame, Vector2 to, int button = 0);
  /// Turns the scroll wheel (the "Mouse ScrollWheel" axis) by `amount` on `frame`.
  ScriptedInput& scroll(int frame, float amount);

  ScriptedInput& beginTouch(int frame, int fingerId, Vector2 position);
  ScriptedInput& moveTouch(int frame, int fingerId, Vector2 position);
  ScriptedInput& endTouch(int frame, int fingerId, Vector2 position);
  ScriptedInput& cancelTouch(int frame, int fingerId);

  /// Any raw event.
  ScriptedInput& schedule(int frame, const InputEvent& event);

  void poll(InputFrame& frame) override;

  /// The frame the next poll plays.
  int nextFrame() const { return next_; }
  /// True when nothing is scheduled any more.
  bool finished() const { return script_.empty(); }

 private:
  std::map<int, InputFrame> script_;
  int next_ = 0;
};

}  // namespace engine

}  // namespace pelmora
