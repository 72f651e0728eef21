// Shared by the files that implement World; not part of the engine's interface.
#pragma once

#include <memory>

#include "engine/core/World.h"

namespace engine {

template <class O>
O& World::own(std::unique_ptr<O> o) {
  O& ref = *o;
  ref.world_ = this;
  ownedIndex_[&ref] = owned_.size();
  owned_.push_back(std::move(o));
  return ref;
}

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
