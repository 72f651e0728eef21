// Folding one frame's input events into the state the game reads.
#include "engine/input/Input.h"

#include <algorithm>
#include <string>

#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

void Input::beginFrame(InputSource& source) {
  startFrame();
  // Sources append to the frame, so events left from the last one would be applied again.
  frame_.clear();
  source.poll(frame_);
  apply(frame_);
}

void Input::beginFrame() {
  startFrame();
  // Must follow startFrame, which would otherwise wipe the "came up" bits set here. Touches still
  // down become Canceled and stay readable until the next frame starts.
  releaseAll();
}

// Held keys, held buttons and the pointer position carry over; the per-frame bits and the scroll
// start from nothing.
void Input::startFrame() {
  keysDown_.reset();
  keysUp_.reset();
  buttonsDown_.reset();
  buttonsUp_.reset();
  scroll_ = Vector2::zero();
  // Finished touches go before the loop below, which would otherwise turn them Stationary and keep
  // them as if still down.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = Vector2::zero();
  }
}

// Guards the bitsets, whose operator[] does not check its index. Zero and below, and kKeyCodeLimit
// and above, are refused.
bool Input::validKey(KeyCode key) const {
  const int k = static_cast<int>(key);
  return k > 0 && k < kKeyCodeLimit;
}

// The pointer is good only until touches_ next grows or shrinks.
Touch* Input::findTouch(int id) {
  auto it = std::find_if(touches_.begin(), touches_.end(), [id](const Touch& t) { return t.fingerId == id; });
  return it == touches_.end() ? nullptr : &*it;
}

void Input::apply(const InputFrame& frame) {
  // A source may report nonsense (an unknown key, a release without a press); it is ignored.
  for (const InputEvent& e : frame.events()) {
    // A negative value turns into a huge index here, so k and b are used only after validKey or
    // buttonOk has passed.
    const auto k = static_cast<std::size_t>(e.key);
    const auto b = static_cast<std::size_t>(e.button);
    const bool buttonOk = e.button >= 0 && e.button < kPointerButtonCount;
    switch (e.type) {
      case InputEvent::Type::KeyDown:
        // A repeated KeyDown for a held key changes nothing, so "went down" is set only by a real
        // press. A press and release in one frame leave both bits set and the key not held.
        if (validKey(e.key) && !keysHeld_[k]) {
          keysHeld_[k] = true;
          keysDown_[k] = true;
        }
        break;
      case InputEvent::Type::KeyUp:
        if (validKey(e.key) && keysHeld_[k]) {
          keysHeld_[k] = false;
          keysUp_[k] = true;
        }
        break;
      case InputEvent::Type::PointerDown:
        // The position counts even when the button is out of range or already held.
        pointer_ = e.position;
        if (buttonOk && !buttonsHeld_[b]) {
          buttonsHeld_[b] = true;
          buttonsDown_[b] = true;
        }
        break;
      case InputEvent::Type::PointerUp:
        pointer_ = e.position;
        if (buttonOk && buttonsHeld_[b]) {
          buttonsHeld_[b] = false;
          buttonsUp_[b] = true;
        }
        break;
      case InputEvent::Type::PointerMove:
        pointer_ = e.position;
        break;
      case InputEvent::Type::Scroll:
        // Several scroll events in one frame add up.
        scroll_ += e.delta;
        break;
      case InputEvent::Type::TouchDown:
        // A second TouchDown for a finger that is still down matches neither branch and is
        // ignored.
        if (Touch* t = findTouch(e.touchId); t == nullptr) {
          touches_.push_back({e.touchId, e.position, Vector2::zero(), TouchPhase::Began});
        } else if (t->phase == TouchPhase::Ended || t->phase == TouchPhase::Canceled) {
          // The same finger id lifted and landed again within one frame: a new touch.
          *t = {e.touchId, e.position, Vector2::zero(), TouchPhase::Began};
        }
        break;
      case InputEvent::Type::TouchMove:
        if (Touch* t = findTouch(e.touchId);
            t != nullptr && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) {
          // Summed over the frame: moves from x = 10 to 14 and then to 20 give 4 + 6 = 10.
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          // A new touch stays Began for its whole first frame even if it moves, so its start can
          // still be seen.
          if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        }
        break;
      case InputEvent::Type::TouchUp:
        // The lift may carry a last movement, so position and delta are updated as for a move. A
        // touch that lands and lifts in one frame reads as Ended.
        if (Touch* t = findTouch(e.touchId); t != nullptr && t->phase != TouchPhase::Canceled) {
          t->deltaPosition += e.position - t->position;
          t->position = e.position;
          t->phase = TouchPhase::Ended;
        }
        break;
      case InputEvent::Type::TouchCancel:
        // A touch that has already Ended stays so. Cancelling leaves its position and delta alone.
        if (Touch* t = findTouch(e.touchId); t != nullptr && t->phase != TouchPhase::Ended)
          t->phase = TouchPhase::Canceled;
        break;
    }
  }
}

void Input::releaseAll() {
  // Or-ed in before the held bits are cleared, so releases already seen this frame are kept.
  keysUp_ |= keysHeld_;
  keysHeld_.reset();
  buttonsUp_ |= buttonsHeld_;
  buttonsHeld_.reset();
  for (Touch& t : touches_)
    if (t.phase != TouchPhase::Ended) t.phase = TouchPhase::Canceled;
}

// Turns an unknown name into an exception, so the overloads taking a name throw where those taking
// a KeyCode return false.
KeyCode Input::keyNamed(std::string_view name) {
  if (auto key = keyFromInputName(name)) return *key;
  throw ArgumentError("Input key named \"" + std::string(name) +
                      "\" is unknown (key names are lower case, e.g. \"k\", \"space\", \"page up\")");
}

// Queries are strict where apply is lenient: asking for button 5 throws, while an event for it is
// skipped.
void Input::checkButton(int button) {
  if (button < 0 || button >= kPointerButtonCount)
    throw ArgumentOutOfRangeError("Pointer button " + std::to_string(button) + " is out of range (0 to " +
                                  std::to_string(kPointerButtonCount - 1) + ")");
}

bool Input::getKey(KeyCode key) const { return validKey(key) && keysHeld_[static_cast<std::size_t>(key)]; }
bool Input::getKeyDown(KeyCode key) const {
  return validKey(key) && keysDown_[static_cast<std::size_t>(key)];
}
bool Input::getKeyUp(KeyCode key) const { return validKey(key) && keysUp_[static_cast<std::size_t>(key)]; }
bool Input::getKey(std::string_view name) const { return getKey(keyNamed(name)); }
bool Input::getKeyDown(std::string_view name) const { return getKeyDown(keyNamed(name)); }
bool Input::getKeyUp(std::string_view name) const { return getKeyUp(keyNamed(name)); }
// Touches do not count here or in anyKeyDown; pointer buttons do.
bool Input::anyKey() const { return keysHeld_.any() || buttonsHeld_.any(); }
bool Input::anyKeyDown() const { return keysDown_.any() || buttonsDown_.any(); }

bool Input::getMouseButton(int button) const {
  checkButton(button);
  return buttonsHeld_[static_cast<std::size_t>(button)];
}
bool Input::getMouseButtonDown(int button) const {
  checkButton(button);
  return buttonsDown_[static_cast<std::size_t>(button)];
}
bool Input::getMouseButtonUp(int button) const {
  checkButton(button);
  return buttonsUp_[static_cast<std::size_t>(button)];
}

float Input::getAxis(std::string_view axisName) const {
  // Only the vertical turn is reported; the horizontal part is in mouseScrollDelta.
  if (axisName == kScrollWheelAxis) return scroll_.y;
  throw ArgumentError("Input axis \"" + std::string(axisName) + "\" is not set up");
}

// The index is a place in the list, not a finger id, and can shift when finished touches are
// dropped at the next frame's start. Use the reference within the frame.
const Touch& Input::getTouch(int index) const {
  if (index < 0 || index >= touchCount())
    throw ArgumentOutOfRangeError("Touch index " + std::to_string(index) + " is out of range (" +
                                  std::to_string(touchCount()) + " touches)");
  return touches_[static_cast<std::size_t>(index)];
}

}  // namespace engine

}  // namespace pelmora
