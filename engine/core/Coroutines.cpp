// Started timed sequences: their scheduling, waits and nesting.
#include <algorithm>

#include "engine/base/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

namespace pelmora {

namespace engine {

// ---- Coroutines -------------------------------------------------------------------------------

CoroutineId World::startCoroutine(Component& owner, Coroutine routine) {
  if (!routine.valid()) return {};
  if (!owner.owner_->activeInHierarchy_) {
    log::warning("Coroutine couldn't be started because the object '" + owner.objectName() +
                 "' is inactive.");
    return {};
  }
  auto r = std::make_unique<Routine>();
  r->id = CoroutineId{nextRoutineId_++};
  r->owner = &owner;
  r->nextOfOwner = owner.routines_;
  if (owner.routines_) owner.routines_->prevOfOwner = r.get();
  owner.routines_ = r.get();
  r->world = this;
  r->slot = static_cast<std::uint32_t>(routines_.size());
  r->root = routine.release();
  r->root.promise().routine = r.get();
  const std::size_t at = routines_.size();
  const CoroutineId id = r->id;
  RoutineSlot& slot = routines_.emplace_back();
  slot.leaf = r->root;
  slot.waitFrame = time_.frameCount();
  slot.record = std::move(r);
  // Runs at once up to its first wait (which may start more sequences and move the list).
  std::coroutine_handle<> first = slot.leaf;  // not const: the browser's library has no const resume
  first.resume();
  RoutineSlot& started = routines_[at];
  if (started.finished || started.record->root.done()) finish(started);
  return id;
}

void World::unlinkRoutine(Routine& r) {
  if (r.prevOfOwner)
    r.prevOfOwner->nextOfOwner = r.nextOfOwner;
  else if (r.owner && r.owner->routines_ == &r)
    r.owner->routines_ = r.nextOfOwner;
  if (r.nextOfOwner) r.nextOfOwner->prevOfOwner = r.prevOfOwner;
  r.prevOfOwner = r.nextOfOwner = nullptr;
}

void World::stopCoroutine(Component& owner, CoroutineId id) {
  for (Routine* r = owner.routines_; r; r = r->nextOfOwner)
    if (r->id == id) {
      routines_[r->slot].stopped = true;
      unlinkRoutine(*r);
      return;
    }
}

void World::stopRoutinesOf(Component& owner) {
  // The list is cut loose whole: the owner may be freed before the resume pass drops them.
  for (Routine* r = owner.routines_; r;) {
    Routine* next = r->nextOfOwner;
    routines_[r->slot].stopped = true;
    r->prevOfOwner = r->nextOfOwner = nullptr;
    r = next;
  }
  owner.routines_ = nullptr;
}

bool World::wakes(RoutineSlot& s, bool endOfFrame, std::uint64_t frame) {
  Routine& r = *s.record;
  switch (s.wait) {
    case WaitKind::EndOfFrame:
      return endOfFrame;
    case WaitKind::NextFrame:
      return !endOfFrame && s.waitFrame < frame;
    case WaitKind::Seconds:
      return !endOfFrame && s.waitFrame < frame && time_.timeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::SecondsRealtime:
      return !endOfFrame && s.waitFrame < frame && time_.unscaledTimeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::Until:
      if (endOfFrame || s.waitFrame >= frame) return false;
      try {
        return r.until();
      } catch (const std::exception& e) {
        logHookFailure(*r.owner, "a coroutine", e.what());
      } catch (...) {
        logHookFailure(*r.owner, "a coroutine", "unknown error");
      }
      s.stopped = true;  // a condition that cannot be decided ends its sequence
      unlinkRoutine(r);
      return false;
  }
  return false;
}

void World::finish(RoutineSlot& s) {
  s.finished = true;
  Routine& r = *s.record;
  // A stopped sequence is off its owner's list already, and its owner may be gone.
  const bool ownerKnown = !s.stopped;
  if (ownerKnown) unlinkRoutine(r);
  if (auto err = r.root.promise().error) {
    std::string what = "unknown error";
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& e) {
      what = e.what();
    } catch (...) {
    }
    if (ownerKnown)
      logHookFailure(*r.owner, "a coroutine", what);
    else
      log::error("A coroutine whose owner stopped it failed: " + what);
  }
}

void World::resumeRoutines(bool endOfFrame) {
  // Most frames nobody waits for the end of the frame: skip that pass.
  if (endOfFrame) {
    if (endOfFrameWaits_ == 0) return;
    endOfFrameWaits_ = 0;
  }
  const std::uint64_t frame = time_.frameCount();
  const std::size_t n = routines_.size();
  bool ended = false;
  for (std::size_t i = 0; i < n; ++i) {
    // A resume jumps into a frame: fetch a later sequence's frame now, since the processor cannot
    // run ahead through the jump on its own.
    if (i + 8 < n) __builtin_prefetch(routines_[i + 8].leaf.address());
    RoutineSlot& s = routines_[i];
    if (s.stopped || s.finished) {
      ended = true;
      continue;
    }
    // Most sequences wait for the next frame; the other waits are decided out of line.
    const bool wake =
        s.wait == WaitKind::NextFrame ? !endOfFrame && s.waitFrame < frame : wakes(s, endOfFrame, frame);
    if (!wake) continue;
    s.wait = WaitKind::NextFrame;
    s.waitFrame = frame;
    std::coroutine_handle<> leaf = s.leaf;
    leaf.resume();
    // The sequence may have started others, so the list may have moved.
    RoutineSlot& after = routines_[i];
    if (after.finished) [[unlikely]] {  // set by the root frame's final suspend
      finish(after);
      ended = true;
    }
  }
  if (ended) dropEndedRoutines();
}

void World::dropEndedRoutines() {
  // The rest close up in start order. The ended frames go after that: destroying one runs its
  // locals' destructors, which may start or stop sequences and so must find the list whole.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineSlot& s = routines_[i];
    if (s.finished || s.stopped) {
      endedRoutines_.push_back(std::move(s.record));
      continue;
    }
    if (kept != i) {
      routines_[kept] = std::move(s);
      routines_[kept].record->slot = static_cast<std::uint32_t>(kept);
    }
    ++kept;
  }
  routines_.resize(kept);
  // Destroying a root frame also destroys its nested frames.
  for (auto& r : endedRoutines_)
    if (r->root) r->root.destroy();
  endedRoutines_.clear();
}

void detail::WaitAwaiter::suspendSlow(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  if (!r) return;
  World& w = *r->world;
  detail::WorldAccess::slotOf(*r).wait = kind;
  if (kind == WaitKind::EndOfFrame) WorldAccess::noteEndOfFrameWait(w);
  if (kind == WaitKind::Seconds || kind == WaitKind::SecondsRealtime)
    r->wakeAt = WorldAccess::now(w, kind == WaitKind::SecondsRealtime) + seconds;
}

void detail::UntilAwaiter::await_suspend(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  if (!r) return;
  detail::WorldAccess::slotOf(*r).wait = WaitKind::Until;
  r->until = std::move(until);
}

std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.routine) detail::WorldAccess::slotOf(*p.routine).leaf = p.continuation;
    return p.continuation;
  }
  if (p.routine) detail::WorldAccess::slotOf(*p.routine).finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.routine = parent.promise().routine;
  child.continuation = parent;
  if (child.routine) detail::WorldAccess::slotOf(*child.routine).leaf = handle_;
  return handle_;
}

void Coroutine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

}  // namespace engine

}  // namespace pelmora
