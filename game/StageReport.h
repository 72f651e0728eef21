// What a generated stage holds, read back from under the lane root in generation order, and a
// one-shot generator for tools: the real DoGenStage in a fresh headless world, with the shipped
// scene's generation settings or stand-ins for the ones overridden. The JSON form prints every
// number so that it reads back to the same single-precision value.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace pelmora {

class GameManager;
namespace engine {
class World;
}

struct StageLayout {
  struct TrapPlacement {
    engine::Vector3 position;
    /// Index into the manager's trapPrefabs; -1 when no template matches.
    int templateIndex = -1;
    bool operator==(const TrapPlacement&) const = default;
  };

  int32_t level = 0;
  /// Lane segments' z, first to last.
  std::vector<float> segments;
  std::optional<float> goal;
  std::vector<engine::Vector3> cash;
  std::vector<TrapPlacement> traps;

  bool operator==(const StageLayout&) const = default;
};

/// The objects under `manager`'s lane root, skipping those already on their way out (a cleared
/// stage stays in the child list until the end of the frame). The last segment-typed object is
/// the goal, the ones before it the lane; traps are matched to their template by name.
StageLayout readStage(const GameManager& manager, int32_t level);

/// {"level":L,"segments":[{"z":…}],"goal":{"z":…},"cash":[{"x":…,"y":…,"z":…}],
///  "traps":[{"x":…,"y":…,"z":…,"template":i}]}; "goal" is null when there is none.
std::string toJson(const StageLayout& stage);

/// The shortest decimal text that reads back as the same float ("-0.1", "30"); null when not
/// finite, which JSON cannot carry.
std::string floatJson(float value);

struct StageOptions {
  int32_t level = 0;
  std::optional<engine::Vector2> cashOffset;
  /// Stand-in trap templates, named "Trap0", "Trap1", ...
  std::optional<int> trapTemplates;
  /// Stand-in lane or goal templates of this size.
  std::optional<float> segmentSize;
  std::optional<float> goalSize;
  /// The scene whose GameManager supplies the settings not overridden.
  std::string scene = "Scenes/Game";
};

/// A GameManager in `world` that only generates: never created or enabled (so it loads no saved
/// progress), with the settings of the options' scene or their overrides and a lane root of its
/// own. The level of the options is not used. Throws like generateStage.
GameManager& makeStageGenerator(engine::World& world, const StageOptions& options);

/// Runs the real DoGenStage for one level in a new world of its own and reads the result. Needs
/// no saved progress and touches none. Throws AssetError when the scene or its GameManager is
/// missing, OverflowError naming the object when overrides put a coordinate beyond the float
/// range, and whatever generation throws (ArgumentOutOfRangeError with no trap templates).
StageLayout generateStage(const StageOptions& options);

}  // namespace pelmora
