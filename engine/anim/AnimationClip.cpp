/*
 * Builds, samples and reads key-framed clips. addTrack and addEvent test new data before they
 * store it, so sample and collectEvents can count on keys and events being in time order. Both
 * also push contentEnd_ up to the latest key or event, and setLength and the two add methods
 * together keep it from passing an explicit length_. JSON takes the same road: parse opens the
 * document, and anim_json::readClip feeds what it finds through the public setters, so a clip from
 * a file obeys the same rules as one built in code.
 */
#include "engine/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/AnimJson.h"
#include "engine/base/Errors.h"

namespace pelmora {

namespace engine {

namespace {

// The searches in keyAfter and lastTime need sorted keys, and this is where that order is enforced
// for a new track.
template <typename Key>
void checkKeys(const std::vector<Key>& keys, const char* what, const std::string& path) {
  float previous = 0;
  for (const Key& k : keys) {
    if (!std::isfinite(k.time) || k.time < 0) {
      throw ArgumentError("animation track '" + path + "': " + what + " key time must be 0 or more");
    }
    // Equal times pass, which allows a jump: with two keys at 1.0, sampling at 1.0 gives the
    // second value, because keyAfter steps past both.
    if (k.time < previous) {
      throw ArgumentError("animation track '" + path + "': " + what + " keys must be in time order");
    }
    previous = k.time;
  }
}

// Relies on the order set by checkKeys, so the last key is the latest. An empty list gives 0,
// which cannot raise the maximum taken in addTrack.
template <typename Key>
float lastTime(const std::vector<Key>& keys) {
  return keys.empty() ? 0.0f : keys.back().time;
}

/// Index of the first key after `time`, so keys[i - 1] <= time < keys[i].
template <typename Key>
std::size_t keyAfter(const std::vector<Key>& keys, float time) {
  auto it =
      std::upper_bound(keys.begin(), keys.end(), time, [](float t, const Key& k) { return t < k.time; });
  return static_cast<std::size_t>(it - keys.begin());
}

// `keys` must not be empty, since front() is read without a test; sample checks that before each
// call. With keys at 0 and 2 and time 0.5, keyAfter gives 1, span is 2 and t is 0.25, so the
// result lies a quarter of the way from the first value to the second.
template <typename Key, typename Lerp>
auto sampleKeys(const std::vector<Key>& keys, float time, Lerp lerpFn) {
  std::size_t i = keyAfter(keys, time);
  // Times before the first key or from the last key on have no pair to blend, and the nearest end
  // value holds.
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const Key& a = keys[i - 1];
  const Key& b = keys[i];
  float span = b.time - a.time;
  float t = span > 0 ? (time - a.time) / span : 1.0f;
  return lerpFn(a.value, b.value, t);
}

Vector3 lerpVector(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }

}  // namespace

// The old length stays in place when a check throws. With a key at 2.0, setLength(1.5) throws and
// setLength(2.0) is accepted.
void AnimationClip::setLength(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw ArgumentOutOfRangeError("animation clip '" + name_ + "': length must be 0 or more");
  }
  if (seconds < contentEnd_) {
    throw ArgumentOutOfRangeError("animation clip '" + name_ + "': length " + std::to_string(seconds) +
                                  " is shorter than its keys and events (" + std::to_string(contentEnd_) +
                                  ")");
  }
  length_ = seconds;
}

void AnimationClip::addTrack(AnimationTrack track) {
  checkKeys(track.position, "position", track.path);
  checkKeys(track.eulerRotation, "rotation", track.path);
  checkKeys(track.rotation, "quaternion", track.path);
  checkKeys(track.scale, "scale", track.path);
  if (!track.eulerRotation.empty() && !track.rotation.empty()) {
    throw ArgumentError("animation track '" + track.path +
                        "': give rotation keys as euler angles or as quaternions, not both");
  }
  // Each track yields one PoseValue, so a second track with the same path would write to the same
  // object twice per frame.
  for (const AnimationTrack& t : tracks_) {
    if (t.path == track.path) {
      throw ArgumentError("animation clip '" + name_ + "': path '" + track.path + "' has two tracks");
    }
  }
  float end = std::max({lastTime(track.position), lastTime(track.eulerRotation), lastTime(track.rotation),
                        lastTime(track.scale)});
  // This applies just to an explicit length. Without one the clip grows with its content: a track
  // ending at 3.0 makes length() at least 3.0.
  if (length_ && end > *length_) {
    throw ArgumentError("animation track '" + track.path + "': keys run past the clip length");
  }
  // Quaternion keys may come in at another scale, but slerp works on unit rotations. Normalizing
  // once here spares doing it at every sample.
  for (QuaternionKey& k : track.rotation) k.value = k.value.normalized();
  contentEnd_ = std::max(contentEnd_, end);
  tracks_.push_back(std::move(track));
}

void AnimationClip::addEvent(AnimationEvent event) {
  if (event.function.empty()) {
    throw ArgumentError("animation clip '" + name_ + "': an event needs a function name");
  }
  // An event exactly at the explicit length is still inside the clip.
  if (!std::isfinite(event.time) || event.time < 0 || (length_ && event.time > *length_)) {
    throw ArgumentError("animation clip '" + name_ + "': event '" + event.function +
                        "' lies outside the clip");
  }
  contentEnd_ = std::max(contentEnd_, event.time);
  // upper_bound places the new event behind those with the same time: a new 0.5 among 0.2, 0.5 and
  // 0.9 goes in at index 2. The sorted list is also what lets collectEvents stop early.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  events_.insert(at, std::move(event));
}

void AnimationClip::sample(float time, std::vector<PoseValue>& out) const {
  // out[i] belongs to tracks_[i]. Resizing instead of clearing keeps the path strings already
  // there, so their storage can be reused.
  out.resize(tracks_.size());
  for (std::size_t i = 0; i < tracks_.size(); ++i) {
    const AnimationTrack& track = tracks_[i];
    PoseValue& v = out[i];
    v.path.assign(track.path);
    // `out` may still hold the values of another clip. Left in place, they would overwrite
    // properties that this track does not animate.
    v.position.reset();
    v.rotation.reset();
    v.scale.reset();
    if (!track.position.empty()) v.position = sampleKeys(track.position, time, lerpVector);
    if (!track.scale.empty()) v.scale = sampleKeys(track.scale, time, lerpVector);
    if (!track.eulerRotation.empty()) {
      // Angles are blended first and turned into a quaternion afterwards. Halfway from 0 to 360
      // degrees this gives 180, whereas converting the keys first would give two equal
      // orientations and no turn.
      v.rotation = Quaternion::euler(sampleKeys(track.eulerRotation, time, lerpVector));
    } else if (!track.rotation.empty()) {
      v.rotation = sampleKeys(track.rotation, time, Quaternion::slerp);
    }
  }
}

// Adjoining ranges deliver an event once. With events at 0.5 and 1.0, the range 0.5 to 1.0 without
// includeEnd gives the first, and a following range that starts at 1.0 gives the second. `out` is
// not cleared, so a caller can gather several ranges into it.
void AnimationClip::collectEvents(double from, double to, bool includeEnd,
                                  std::vector<AnimationEvent>& out) const {
  for (const AnimationEvent& e : events_) {
    double t = e.time;
    if (t < from) continue;
    if (t < to || (includeEnd && t == to)) {
      out.push_back(e);
    } else {
      // Events are sorted by time, so the later ones lie past the range too.
      break;
    }
  }
}

// ---- reading the asset format ------------------------------------------------------------

namespace {

using anim_json::Node;

// Tests the shape of each key here; time order and range are left to addTrack.
std::vector<Vector3Key> readVectorKeys(const Node& keys) {
  std::vector<Vector3Key> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Node k = keys[i];
    if (!k.isArray() || k.size() != 4) k.fail("expected a key [time, x, y, z]");
    out.push_back({k[0].number(), {k[1].number(), k[2].number(), k[3].number()}});
  }
  return out;
}

std::vector<QuaternionKey> readQuaternionKeys(const Node& keys) {
  std::vector<QuaternionKey> out;
  out.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    Node k = keys[i];
    if (!k.isArray() || k.size() != 5) k.fail("expected a key [time, x, y, z, w]");
    Quaternion q{k[1].number(), k[2].number(), k[3].number(), k[4].number()};
    // The dot product is the squared length, so the limit rejects lengths below about 1e-6. Such a
    // value has no usable direction for addTrack to normalize.
    if (Quaternion::dot(q, q) < 1e-12f) k.fail("a rotation quaternion cannot be zero");
    out.push_back({k[0].number(), q});
  }
  return out;
}

}  // namespace

// `defaultName` is used when the JSON has no name: parse passes the source, and a controller
// passes the name of the state that holds the clip inline.
AnimationClip anim_json::readClip(const Node& node, std::string defaultName) {
  node.allowOnly({"name", "length", "loop", "tracks", "events"});
  AnimationClip clip;
  auto name = node.find("name");
  clip.setName(name ? name->string() : std::move(defaultName));
  if (auto loop = node.find("loop")) clip.setLoop(loop->boolean());
  std::optional<Node> length = node.find("length");
  // The length is set before tracks and events are read, so a key or event beyond it is reported
  // at its own place in the JSON.
  if (length) {
    float l = length->number();
    if (l < 0) length->fail("length must be 0 or more");
    clip.setLength(l);
  }
  // Library errors about a bad track or event are rethrown naming the JSON path.
  auto rethrowAt = [](const Node& at, auto&& fn) {
    try {
      fn();
    } catch (const AssetError&) {
      throw;
    } catch (const ArgumentError& e) {
      at.fail(e.what());
    }
  };
  if (auto tracks = node.find("tracks")) {
    for (std::size_t i = 0; i < tracks->size(); ++i) {
      Node t = (*tracks)[i];
      t.allowOnly({"path", "position", "rotation", "quaternion", "scale"});
      AnimationTrack track;
      if (auto path = t.find("path")) track.path = path->string();
      if (auto keys = t.find("position")) track.position = readVectorKeys(*keys);
      // The JSON names differ from the fields: "rotation" fills eulerRotation, while "quaternion"
      // fills rotation.
      if (auto keys = t.find("rotation")) track.eulerRotation = readVectorKeys(*keys);
      if (auto keys = t.find("quaternion")) track.rotation = readQuaternionKeys(*keys);
      if (auto keys = t.find("scale")) track.scale = readVectorKeys(*keys);
      rethrowAt(t, [&] { clip.addTrack(std::move(track)); });
    }
  }
  if (auto events = node.find("events")) {
    for (std::size_t i = 0; i < events->size(); ++i) {
      Node e = (*events)[i];
      e.allowOnly({"time", "function", "string", "float"});
      AnimationEvent event;
      event.time = e.at("time").number();
      event.function = e.at("function").string();
      auto text = e.find("string");
      auto number = e.find("float");
      // With neither key present, the argument stays std::monostate, meaning the event passes
      // none.
      if (text && number) e.fail("an event takes one argument: \"string\" or \"float\", not both");
      if (text) event.argument = text->string();
      if (number) event.argument = number->number();
      rethrowAt(e, [&] { clip.addEvent(std::move(event)); });
    }
  }
  return clip;
}

AnimationClip AnimationClip::parse(std::string_view json, std::string_view source) {
  const anim_json::Document doc(json, source);
  return anim_json::readClip(doc.root(), std::string(source));
}

}  // namespace engine

}  // namespace pelmora
