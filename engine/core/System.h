// A per-world engine service with hooks in the frame loop (input, physics, animation, UI
// layout, rendering). Systems are made on first use by World::system<T>() and live as long as the world.
#pragma once

namespace pelmora {

namespace engine {

class World;

/// A per-world engine service (input, physics, animation, UI layout, rendering) with hooks in the
/// frame loop. Made on first use by World::system and kept as long as the world.
class System {
 public:
  virtual ~System() = default;
  /// First in the frame, once this frame's input is read: before pending onStarts, so pointer
  /// and touch handlers run before any per-frame hook.
  virtual void onInput(World&) {}
  /// After pending onStarts, before onUpdate.
  virtual void onPhysics(World&) {}
  /// After onUpdate and the coroutines, before onLateUpdate.
  virtual void onAnimate(World&) {}
  /// After onLateUpdate.
  virtual void onLayout(World&) {}
  /// After layout; cameras call their objects' onPreCull hooks here.
  virtual void onRender(World&) {}
};

}  // namespace engine

}  // namespace pelmora
