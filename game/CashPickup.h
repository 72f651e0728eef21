// Counts a collected coin: placed on the coin pickup effect's template, so every copy the main
// screen makes over a collected coin adds one to the cash total (and the cash label follows
// through GameData::onUpdateCoin).
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace pelmora {

class CashPickup : public engine::Component {
 public:
  /// What one pickup is worth.
  int32_t value = 1;

  void onCreate() override;
};

}  // namespace pelmora
