// A plain loop of virtual calls, built as a shared library like the engine's own frame loop, so
// that a baseline and the engine call into a benchmark's components from the same kind of place.
// (On this processor an indirect call from a shared library into the executable costs about a
// nanosecond more than the same call made inside the executable.)
#pragma once

#include <cstddef>

#include "engine/core/Component.h"

namespace bench {

/// Calls onUpdate on each of items[0, n).
void updateEach(engine::Component* const* items, std::size_t n);

}  // namespace bench
