// Compiled into every executable of the build (the game, tests, benchmarks): while it runs from
// its build tree it falls back to the source tree's assets, so developers need no install step.
#include "engine/platform/AssetFiles.h"

using namespace pelmora;

namespace {
[[maybe_unused]] const bool registered =
    engine::detail::registerBuiltAssetRoot(PELMORA_ASSET_ROOT, PELMORA_BUILD_DIR);
}  // namespace
