// Scheduling and playing scripted input.
#include "engine/input/ScriptedInput.h"

#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {
// `next` is the frame the coming poll will play, so frame == next still passes. Negative frames
// are refused from the start, since next_ begins at 0.
void checkFrame(int frame, int next) {
  if (frame < next)
    throw ArgumentOutOfRangeError("Scripted input frame " + std::to_string(frame) +
                                  " has already been played (next frame is " + std::to_string(next) + ")");
}
}  // namespace

ScriptedInput& ScriptedInput::schedule(int frame, const InputEvent& event) {
  // The check runs before script_ is touched, so a refused call leaves the script as it was. The
  // other scheduling calls keep the same order.
  checkFrame(frame, next_);
  // operator[] creates the frame's entry on first use, and later calls for that frame append to
  // it.
  script_[frame].push(event);
  return *this;
}

ScriptedInput& ScriptedInput::pressKey(int frame, KeyCode key) {
  checkFrame(frame, next_);
  script_[frame].keyDown(key);
  return *this;
}

ScriptedInput& ScriptedInput::releaseKey(int frame, KeyCode key) {
  checkFrame(frame, next_);
  script_[frame].keyUp(key);
  return *this;
}

ScriptedInput& ScriptedInput::tapKey(int frame, KeyCode key) {
  checkFrame(frame, next_);
  script_[frame].keyDown(key);
  // The release makes an entry of its own: a tap on frame 5 keeps finished() false until frame 6
  // has been polled.
  script_[frame + 1].keyUp(key);
  return *this;
}

ScriptedInput& ScriptedInput::pressPointer(int frame, Vector2 position, int button) {
  checkFrame(frame, next_);
  script_[frame].pointerDown(button, position);
  return *this;
}

ScriptedInput& ScriptedInput::releasePointer(int frame, Vector2 position, int button) {
  checkFrame(frame, next_);
  script_[frame].pointerUp(button, position);
  return *this;
}

ScriptedInput& ScriptedInput::movePointer(int frame, Vector2 position) {
  checkFrame(frame, next_);
  script_[frame].pointerMove(position);
  return *this;
}

ScriptedInput& ScriptedInput::dragPointer(int fromFrame, Vector2 from, int toFrame, Vector2 to, int button) {
  checkFrame(fromFrame, next_);
  // Equal frames are allowed and put the press and the release in one frame with no moves. Both
  // checks come before the first event, so a throw never leaves half a drag behind.
  if (toFrame < fromFrame)
    throw ArgumentOutOfRangeError("Scripted drag ends on frame " + std::to_string(toFrame) +
                                  ", before it starts on frame " + std::to_string(fromFrame));
  script_[fromFrame].pointerDown(button, from);
  const int steps = toFrame - fromFrame;
  // The press and release frames are left out of the loop. A drag from frame 2 to frame 6 has
  // steps = 4 and moves on frames 3, 4 and 5 at t = 0.25, 0.5 and 0.75. The casts keep i / steps
  // from being an integer division, which would give 0 each time.
  for (int i = 1; i < steps; ++i)
    script_[fromFrame + i].pointerMove(
        Vector2::lerp(from, to, static_cast<float>(i) / static_cast<float>(steps)));
  script_[toFrame].pointerUp(button, to);
  return *this;
}

ScriptedInput& ScriptedInput::scroll(int frame, float amount) {
  checkFrame(frame, next_);
  script_[frame].scroll({0, amount});
  return *this;
}

ScriptedInput& ScriptedInput::beginTouch(int frame, int fingerId, Vector2 position) {
  checkFrame(frame, next_);
  script_[frame].touchDown(fingerId, position);
  return *this;
}

ScriptedInput& ScriptedInput::moveTouch(int frame, int fingerId, Vector2 position) {
  checkFrame(frame, next_);
  script_[frame].touchMove(fingerId, position);
  return *this;
}

ScriptedInput& ScriptedInput::endTouch(int frame, int fingerId, Vector2 position) {
  checkFrame(frame, next_);
  script_[frame].touchUp(fingerId, position);
  return *this;
}

ScriptedInput& ScriptedInput::cancelTouch(int frame, int fingerId) {
  checkFrame(frame, next_);
  script_[frame].touchCancel(fingerId);
  return *this;
}

void ScriptedInput::poll(InputFrame& frame) {
  // find() is used because operator[] would add an empty entry for a frame with no script.
  auto it = script_.find(next_);
  if (it != script_.end()) {
    for (const InputEvent& e : it->second.events()) frame.push(e);
    // Played frames are dropped, which is what lets finished() turn true after the last one.
    script_.erase(it);
  }
  // The counter advances on empty frames too, so frame numbers count polls and not scheduled
  // entries.
  ++next_;
}

}  // namespace engine

}  // namespace pelmora
