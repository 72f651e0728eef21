// Small components placed on scene objects and templates to control how long their object lives
// or whether it is active: count down and destroy or deactivate, destroy or deactivate when
// created, keep across scene loads, destroy on an animation event, destroy after a delay. They act
// only through the frame-loop hooks; no code needs to call them.
#pragma once

#include "engine/core/Component.h"

namespace pelmora {

/// Destroys its object (deferred while the game runs) on the first frame that brings the
/// countdown below 0. Re-enabling restarts the countdown at liveTime.
class OxAutoDestroy : public engine::Component {
 public:
  /// Seconds from enabling until the object is destroyed (scene field).
  float liveTime = 3;

  void onEnable() override;
  void onUpdate() override;

 private:
  float time = 0;  // remaining seconds
};

/// Deactivates its object on the first frame that brings the countdown below 0. Reactivating the
/// object restarts the countdown at liveTime.
class OxAutoDisable : public engine::Component {
 public:
  /// Seconds from activation until the object is deactivated (scene field).
  float liveTime = 3;

  void onEnable() override;
  void onUpdate() override;

 private:
  float time = 0;  // remaining seconds
};

/// Destroys its object at the end of the frame in which it is created.
class OxDestroyOnAwake : public engine::Component {
 public:
  void onCreate() override;
};

/// Keeps its object alive across scene loads.
class OxDontDestroyOnLoad : public engine::Component {
 public:
  void onCreate() override;
};

/// Deactivates its object as soon as it is created.
class OxInactiveOnAwake : public engine::Component {
 public:
  void onCreate() override;
};

/// Destroys its object when its animation reaches an event calling "OnDestroyEvent".
class AnimEventDestroy : public engine::Component {
 public:
  /// The animation event's target: destroys the object at the end of the frame.
  void OnDestroyEvent();
};

/// Has the engine destroy its object `time` seconds after the component's first frame.
class Destroy : public engine::Component {
 public:
  /// Seconds of game time from the first frame until the object is destroyed (scene field).
  float time = 1.5f;

  void onStart() override;
};

}  // namespace pelmora
