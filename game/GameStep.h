// The game's step: waiting at the start, playing, failed, succeeded. The values double as the
// indexes of the main screen's step panels, so they are fixed.
#pragma once

#include <cstdint>

namespace pelmora {

enum class GameStep : int32_t {
  Ready = 0,
  PlayGame = 1,
  Fail = 2,
  Success = 3,
};

}  // namespace pelmora
