// Keeps the coins of every finished run: when a run ends (Fail or Success) the record is written
// with the current cash and the level as last stored, so coins survive a quit while a level
// lowered with Page Down is still not stored.
#pragma once

#include "engine/core/Component.h"
#include "game/GameStep.h"

namespace pelmora {

class RunCashSaver : public engine::Component {
 public:
  void OnChangeGameStep(GameStep step);

  void onEnable() override;
  void onDisable() override;
};

}  // namespace pelmora
