// Coin pickup: adds to the cash total when a pickup effect is made.
#include "game/CashPickup.h"

#include "engine/core/Reflection.h"
#include "game/GameData.h"

namespace pelmora {

void CashPickup::onCreate() { GameData::instance()->AddCash(value); }

PELMORA_COMPONENT(CashPickup, "CashPickup") { t.field("value", &CashPickup::value); }

}  // namespace pelmora
