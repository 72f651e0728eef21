// Shared by the files that implement World; not part of the engine's interface. Nothing outside
// engine/ may include a detail/ header (scripts/check-layers refuses it).
#pragma once

#include <memory>

#include "engine/core/World.h"

namespace pelmora {

namespace engine {

template <class O>
inline O& World::own(std::unique_ptr<O> o) {
  O& ref = *o;
  owned_.push_back(&ref);  // may throw: `o` still owns it then
  ref.world_ = this;
  ref.ownedAt_ = owned_.size() - 1;
  o.release();
  return ref;
}

// Inline: activation and every copy run these once per object.
inline void World::goLiveNode(SceneObject& o) {
  o.activeInHierarchy_ = true;
  // The Transform has no hook and is on no list: it goes live with its object, outside the passes.
  Transform& t = *o.transform_;
  if (t.enabled_) t.live_ = true;
}

inline void World::listHookedComponents(const SceneObject& o, std::vector<Activating>& out) {
  for (std::size_t i = 1; i < o.components_.size(); ++i)  // [0] is the Transform
    out.push_back({o.components_[i], o.components_[i]->handle()});
}

/// The engine-internal calls engine/core's own readers and schedulers make on a world (game code
/// has no way to reach them).
struct detail::WorldAccess {
  static Component& attachComponent(World& w, SceneObject& o, std::unique_ptr<Component> c,
                                    std::uint8_t defaultHooks) {
    return w.attachComponent(o, std::move(c), defaultHooks);
  }
  static void noteEndOfFrameWait(World& w) { w.noteEndOfFrameWait(); }
  static double now(const World& w, bool unscaled) { return w.now(unscaled); }
  static RoutineSlot& slotOf(const Routine& r) { return r.world->routines_[r.slot]; }
  static SlotTable* slotTable(const World& w) { return w.presence_.slots; }
};

}  // namespace engine

// Runs one hook call; a failure is logged with the component, its object and the hook, and the
// frame goes on.
#define PELMORA_GUARD(c, hook, call)              \
  do {                                            \
    try {                                         \
      call;                                       \
    } catch (const std::exception& e) {           \
      logHookFailure((c), hook, e.what());        \
    } catch (...) {                               \
      logHookFailure((c), hook, "unknown error"); \
    }                                             \
  } while (0)

}  // namespace pelmora
