// One frame (World::step): input and pointer events, pending starts, physics, onUpdate,
// coroutines and due invokes, animation, onLateUpdate, layout, rendering, end-of-frame
// coroutines, then deferred destruction; and the lists the per-frame hooks are called from.
#include <algorithm>

#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

// ---- OrderedList ------------------------------------------------------------------------------

template <std::uint32_t Component::*Place>
void World::OrderedList<Place>::insert(Component* c) {
  if (iterating) {
    deferred.push_back(c);
    return;
  }
  if (c->*Place != Component::kNotListed) return;
  // New components have the highest order so far: the common case appends.
  if (c->order_ > lastOrder) {
    lastOrder = c->order_;
    members.add(*c);
    return;
  }
  // One that comes back goes between the others, found in the list without its gaps.
  members.compact();
  const auto& items = members.items();
  auto it = std::lower_bound(items.begin(), items.end(), c->order_,
                             [](const Component* a, std::uint64_t order) { return a->order_ < order; });
  members.insertAt(*c, static_cast<std::size_t>(it - items.begin()));
}

template <std::uint32_t Component::*Place>
void World::OrderedList<Place>::removeListed(Component* c) {
  if (!deferred.empty()) std::erase(deferred, c);
  members.remove(*c);
}

template <std::uint32_t Component::*Place>
void World::OrderedList<Place>::endPass() {
  iterating = false;
  if (deferred.empty()) return;
  std::vector<Component*> later;
  later.swap(deferred);
  for (Component* c : later)
    if (c->live_) insert(c);
  later.clear();
  deferred.swap(later);  // keep the capacity for the next frame
}

template struct World::OrderedList<&Component::updateAt_>;
template struct World::OrderedList<&Component::lateUpdateAt_>;

// ---- Frame loop -------------------------------------------------------------------------------

void World::runPendingStarts() {
  // Starts queued while running starts (objects made in onStart) run in this pass as well.
  // The queue and the batch trade buffers, and both keep their capacity from frame to frame: a
  // stage's worth of new components would otherwise regrow the queue from nothing every frame.
  while (!pendingStarts_.empty()) {
    std::vector<Component*> batch = std::move(startBatch_);
    batch.clear();
    batch.swap(pendingStarts_);
    std::sort(batch.begin(), batch.end(), [](Component* a, Component* b) { return a->order_ < b->order_; });
    std::vector<Ref<Component>> refs = std::move(startRefs_);
    refs.assign(batch.begin(), batch.end());
    startBatch_ = std::move(batch);
    for (auto& r : refs) {
      Component* c = r.get();
      if (!c) continue;
      c->startQueued_ = false;
      if (!c->live_ || c->started_) continue;
      c->started_ = true;
      PELMORA_GUARD(*c, "onStart", c->onStart());
      if (c->live_) {
        if (!(c->hookFlags_ & Component::kNoUpdate)) updates_.insert(c);
        if (!(c->hookFlags_ & Component::kNoLateUpdate)) lateUpdates_.insert(c);
      }
    }
    refs.clear();
    startRefs_ = std::move(refs);
  }
}

void Component::skipHook(std::uint8_t hook) {
  hookFlags_ |= hook;
  if (World* w = worldPtr()) {
    if (hook == kNoUpdate)
      w->updates_.remove(this);
    else
      w->lateUpdates_.remove(this);
  }
}

void World::logPassFailure(const Component* c, std::string_view hook, std::string_view what) {
  // A hook that left the pass may have disabled itself (still here) or freed itself at once.
  if (std::find(freedInPass_.begin(), freedInPass_.end(), c) == freedInPass_.end())
    logHookFailure(*c, hook, what);
  else
    log::error("A component destroyed in " + std::string(hook) + " failed there: " + std::string(what));
}

template <bool Late, class List>
void World::runUpdates(List& list) {
  constexpr std::size_t kAhead = 8;
  constexpr const char* hook = Late ? "onLateUpdate" : "onUpdate";
  list.beginPass();
  Component* const* items = list.members.items().data();
  const std::size_t n = list.members.items().size();
  for (std::size_t i = 0; i < n; ++i) {
    // Components are scattered on the heap and the call waits for each one's vtable pointer:
    // fetch a later component now.
    if (i + kAhead < n) __builtin_prefetch(items[i + kAhead]);
    Component* c = items[i];  // nullptr: removed during this pass
    if (!c) continue;
    try {
      if constexpr (Late)
        c->onLateUpdate();
      else
        c->onUpdate();
    } catch (const std::exception& e) {
      logPassFailure(c, hook, e.what());
    } catch (...) {
      logPassFailure(c, hook, "unknown error");
    }
  }
  list.endPass();
  freedInPass_.clear();
}

void World::step(double dt) {
  inFrame_ = true;
  time_.advance(dt);
  beginInputFrame();
  for (auto& s : systems_) s->onInput(*this);
  runPendingStarts();
  for (auto& s : systems_) s->onPhysics(*this);
  runUpdates<false>(updates_);
  resumeRoutines(false);
  runInvokes();
  for (auto& s : systems_) s->onAnimate(*this);
  runUpdates<true>(lateUpdates_);
  for (auto& s : systems_) s->onLayout(*this);
  for (auto& s : systems_) s->onRender(*this);
  resumeRoutines(true);
  runDeferredDestruction();
  inFrame_ = false;
}

template <class F>
void World::sendToComponents(SceneObject& o, F&& send) {
  if (snapshotDepth_ == componentSnapshots_.size()) componentSnapshots_.emplace_back();
  // By index: a hook that sends again (nesting) may grow the pool and move the vectors.
  const std::size_t depth = snapshotDepth_++;
  componentSnapshots_[depth].assign(o.components_.begin(), o.components_.end());
  struct Release {
    World& w;
    std::size_t depth;
    ~Release() {
      w.componentSnapshots_[depth].clear();
      --w.snapshotDepth_;
    }
  } release{*this, depth};
  for (std::size_t i = 0; i < componentSnapshots_[depth].size(); ++i)
    if (Component* c = componentSnapshots_[depth][i].get(); c && c->live_) send(*c);
}

void World::sendPreCull(SceneObject& o, Camera& camera) {
  sendToComponents(o, [&](Component& c) { PELMORA_GUARD(c, "onPreCull", c.onPreCull(camera)); });
}

void World::beginInputFrame() {
  if (inputSource_)
    input_.beginFrame(*inputSource_);
  else
    input_.beginFrame();
}

// ---- Invoke -----------------------------------------------------------------------------------

void World::addInvoke(Component& owner, std::string method, double delay, double interval, bool repeating) {
  const TypeInfo* info = owner.typeInfo();
  if (!info || !info->findMethod(method))
    throw ArgumentError("Trying to invoke method " + std::string(owner.typeName()) + "." + method +
                        " couldn't be called.");
  invokes_.push_back({Ref<Component>(owner), std::move(method), time_.timeAsDouble() + std::max(0.0, delay),
                      std::max(0.0, interval), repeating});
}

void World::cancelInvoke(const Component& owner, std::string_view method) {
  for (auto& inv : invokes_)
    if (inv.owner.get() == &owner && (method.empty() || inv.method == method)) inv.owner = nullptr;
}

bool World::isInvoking(const Component& owner, std::string_view method) const {
  for (auto& inv : invokes_)
    if (inv.owner.get() == &owner && (method.empty() || inv.method == method)) return true;
  return false;
}

void World::runInvokes() {
  const double now = time_.timeAsDouble();
  const std::size_t n = invokes_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Component* c = invokes_[i].owner.get();
    if (!c || invokes_[i].due > now + 1e-9) continue;
    std::string method = invokes_[i].method;
    if (invokes_[i].repeating) {
      // A zero interval would fire forever within one frame; once per frame at most.
      invokes_[i].due += invokes_[i].interval > 0 ? invokes_[i].interval : 0;
      if (invokes_[i].interval <= 0) invokes_[i].due = now + 1e-6;
    } else {
      invokes_[i].owner = nullptr;
    }
    PELMORA_GUARD(*c, "an invoked method", c->callMethod(method));
  }
  std::erase_if(invokes_, [](const Invoke& inv) { return !inv.owner; });
}

}  // namespace engine

}  // namespace pelmora
