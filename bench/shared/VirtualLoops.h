// A plain loop of virtual calls, built as a separate static library like the engine's own frame
// loop, so that a baseline and the engine call into a benchmark's components from the same kind
// of place (another translation unit, no inlining across it).
#pragma once

#include <cstddef>

#include "engine/core/Component.h"

using namespace pelmora;

namespace bench {

/// Calls onUpdate on each of items[0, n).
void updateEach(engine::Component* const* items, std::size_t n);

}  // namespace bench
