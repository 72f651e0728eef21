// Started timed sequences: their scheduling, waits and nesting.
#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/core/detail/WorldInternals.h"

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
  r->waitFrame = time_.frameCount();
  r->root = routine.release();
  r->root.promise().routine = r.get();
  r->leaf = r->root;
  Routine* raw = r.get();
  routines_.push_back(std::move(r));
  // Runs at once up to its first wait.
  raw->leaf.resume();
  CoroutineId id = raw->id;
  if (raw->finished || raw->root.done()) finish(*raw);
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
      r->stopped = true;
      unlinkRoutine(*r);
      return;
    }
}

void World::stopRoutinesOf(Component& owner) {
  // The list is cut loose whole: the owner may be freed before the resume pass drops them.
  for (Routine* r = owner.routines_; r;) {
    Routine* next = r->nextOfOwner;
    r->stopped = true;
    r->prevOfOwner = r->nextOfOwner = nullptr;
    r = next;
  }
  owner.routines_ = nullptr;
}

bool World::wakes(Routine& r, bool endOfFrame, std::uint64_t frame) {
  switch (r.wait) {
    case WaitKind::EndOfFrame:
      return endOfFrame;
    case WaitKind::NextFrame:
      return !endOfFrame && r.waitFrame < frame;
    case WaitKind::Seconds:
      return !endOfFrame && r.waitFrame < frame && time_.timeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::SecondsRealtime:
      return !endOfFrame && r.waitFrame < frame && time_.unscaledTimeAsDouble() >= r.wakeAt - 1e-9;
    case WaitKind::Until:
      if (endOfFrame || r.waitFrame >= frame) return false;
      try {
        return r.until();
      } catch (const std::exception& e) {
        logHookFailure(*r.owner, "a coroutine", e.what());
      } catch (...) {
        logHookFailure(*r.owner, "a coroutine", "unknown error");
      }
      r.stopped = true;  // a condition that cannot be decided ends its sequence
      unlinkRoutine(r);
      return false;
    case WaitKind::None:
      break;
  }
  return false;
}

void World::finish(Routine& r) {
  r.finished = true;
  // A stopped sequence is off its owner's list already, and its owner may be gone.
  const bool ownerKnown = !r.stopped;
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
  std::size_t ended = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // A resume jumps into a frame: fetch a later sequence's frame now, since the processor cannot
    // run ahead through the jump on its own. (Fetching owners too measured slower.)
    if (i + 8 < n) __builtin_prefetch(routines_[i + 8]->leaf.address());
    Routine* r = routines_[i].get();
    if (r->stopped || r->finished) {
      ++ended;
      continue;
    }
    // Most sequences wait for the next frame; the other waits are decided out of line.
    const bool wake =
        r->wait == WaitKind::NextFrame ? !endOfFrame && r->waitFrame < frame : wakes(*r, endOfFrame, frame);
    if (!wake) continue;
    r->wait = WaitKind::None;
    r->waitFrame = frame;
    r->leaf.resume();
    if (r->finished) [[unlikely]] {  // set by the root frame's final suspend
      finish(*r);
      ++ended;
    }
  }
  // Drop finished and stopped sequences (destroying a frame also destroys its nested frames).
  if (ended > 0) {
    std::erase_if(routines_, [](const std::unique_ptr<Routine>& r) {
      if (!(r->finished || r->stopped)) return false;
      if (r->root) r->root.destroy();
      return true;
    });
  }
}

void detail::WaitAwaiter::suspendSlow(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  World* w = r ? r->world : nullptr;
  if (!w) return;
  r->wait = kind;
  r->waitFrame = w->time().frameCount();
  if (kind == WaitKind::EndOfFrame) WorldAccess::noteEndOfFrameWait(*w);
  if (kind == WaitKind::Seconds || kind == WaitKind::SecondsRealtime)
    r->wakeAt = WorldAccess::now(*w, kind == WaitKind::SecondsRealtime) + seconds;
  r->leaf = h;
}

void detail::UntilAwaiter::await_suspend(Coroutine::Handle h) noexcept {
  Routine* r = h.promise().routine;
  World* w = r ? r->world : nullptr;
  if (!w) return;
  r->wait = WaitKind::Until;
  r->waitFrame = w->time().frameCount();
  r->until = std::move(until);
  r->leaf = h;
}

std::coroutine_handle<> Coroutine::FinalAwaiter::await_suspend(Handle h) noexcept {
  auto& p = h.promise();
  if (p.continuation) {
    if (p.routine) p.routine->leaf = p.continuation;
    return p.continuation;
  }
  if (p.routine) p.routine->finished = true;
  return std::noop_coroutine();
}

std::coroutine_handle<> Coroutine::await_suspend(Handle parent) noexcept {
  auto& child = handle_.promise();
  child.routine = parent.promise().routine;
  child.continuation = parent;
  if (child.routine) child.routine->leaf = handle_;
  return handle_;
}

void Coroutine::await_resume() {
  if (handle_ && handle_.promise().error) std::rethrow_exception(handle_.promise().error);
}

}  // namespace engine
