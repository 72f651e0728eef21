// A key-framed animation of the local position, rotation and scale of an object and its named
// descendants, plus events that call a method by name at a point in time. Keys are linearly
// interpolated; before the first key the first value holds, after the last key the last.
//
// Clip asset JSON (a file, or inline where a controller state names its clip):
//   {
//     "name": "swim",                 optional, defaults to the asset path
//     "length": 1.0,                  seconds; optional, defaults to the last key or event time
//     "loop": true,                   optional, default false
//     "tracks": [
//       { "path": "",                 "" = the animated object, "Body/Arm" = a descendant
//         "position":   [[t, x, y, z], ...],      local position keys
//         "rotation":   [[t, x, y, z], ...],      local euler angles in degrees, or instead
//         "quaternion": [[t, x, y, z, w], ...],   local rotation as quaternions
//         "scale":      [[t, x, y, z], ...] }     local scale keys
//     ],
//     "events": [ { "time": 0.5, "function": "OnDestroyEvent",
//                   "string": "text" | "float": 1.5 } ]     one optional argument
//   }
// Key times are seconds from the clip start, ascending, within [0, length].
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

struct Vector3Key {
  float time = 0;
  Vector3 value;
};

struct QuaternionKey {
  float time = 0;
  Quaternion value;
};

/// The animated properties of one object, addressed by its path below the animated object.
/// Euler keys are interpolated as angles (so 0 to 360 is a full turn); quaternion keys take the
/// shortest arc. A track carries euler keys or quaternion keys, not both.
struct AnimationTrack {
  std::string path;
  std::vector<Vector3Key> position;
  std::vector<Vector3Key> eulerRotation;
  std::vector<QuaternionKey> rotation;
  std::vector<Vector3Key> scale;
};

/// The argument an event passes to its method: none, a text or a number.
using AnimationEventArgument = std::variant<std::monostate, std::string, float>;

struct AnimationEvent {
  float time = 0;
  std::string function;  // method name, looked up on the components of the animated object
  AnimationEventArgument argument;
  bool operator==(const AnimationEvent&) const = default;
};

/// The sampled local transform values of one object; properties the clip does not animate are
/// left empty so the object keeps its own.
struct PoseValue {
  std::string path;
  std::optional<Vector3> position;
  std::optional<Quaternion> rotation;
  std::optional<Vector3> scale;
};

class AnimationClip {
 public:
  AnimationClip() = default;

  /// Reads a clip asset (format in the header comment). Throws AssetError naming `source` and
  /// the JSON path of the first bad value.
  static AnimationClip parse(std::string_view json, std::string_view source);

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }

  /// Seconds; the explicit length if one was set, else the time of the last key or event.
  float length() const { return length_ ? *length_ : contentEnd_; }
  /// Throws ArgumentOutOfRangeError when negative, not finite, or shorter than the content.
  void setLength(float seconds);

  bool loop() const { return loop_; }
  void setLoop(bool loop) { loop_ = loop; }

  const std::vector<AnimationTrack>& tracks() const { return tracks_; }
  /// Throws ArgumentError for keys out of time order, negative or not finite, past an explicit
  /// length, or euler and quaternion keys in one track, or a path already animated.
  void addTrack(AnimationTrack track);

  /// In time order (events at the same time keep the order they were added).
  const std::vector<AnimationEvent>& events() const { return events_; }
  /// Throws ArgumentError for an empty function name or a time outside [0, length].
  void addEvent(AnimationEvent event);

  /// The pose at `time` seconds (clamped to the keys), one value per track, written over `out`
  /// (its storage is reused from call to call).
  void sample(float time, std::vector<PoseValue>& out) const;

  /// Appends to `out` the events whose time lies in [from, to), and with `includeEnd` also
  /// those at exactly `to`, in time order.
  void collectEvents(double from, double to, bool includeEnd, std::vector<AnimationEvent>& out) const;

 private:
  std::string name_;
  std::optional<float> length_;
  float contentEnd_ = 0;
  bool loop_ = false;
  std::vector<AnimationTrack> tracks_;
  std::vector<AnimationEvent> events_;
};

}  // namespace engine

}  // namespace pelmora
