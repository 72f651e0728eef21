// Scene-file registration of the stage pieces.
#include "game/StagePieces.h"

#include "engine/core/Reflection.h"

namespace pelmora {

PELMORA_COMPONENT(Tile, "Tile") { t.field("size", &Tile::size); }
PELMORA_COMPONENT(Trap, "Trap") {}
PELMORA_COMPONENT(Cash, "Cash") {}
PELMORA_COMPONENT(FloorRotator, "FloorRotator") { t.field("rot", &FloorRotator::rot); }

}  // namespace pelmora
