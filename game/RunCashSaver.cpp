// Saving the cash at the end of a run.
#include "game/RunCashSaver.h"

#include "engine/core/Reflection.h"
#include "game/GameData.h"
#include "game/GameManager.h"

namespace pelmora {

// Listens for step changes only while enabled, so the add here and the remove in onDisable must
// name the same handler; Ready and PlayGame pass without a save.
void RunCashSaver::onEnable() { GameManager::onChangeGameStep.add(this, &RunCashSaver::OnChangeGameStep); }

void RunCashSaver::onDisable() {
  GameManager::onChangeGameStep.remove(this, &RunCashSaver::OnChangeGameStep);
}

void RunCashSaver::OnChangeGameStep(GameStep step) {
  if (step == GameStep::Fail || step == GameStep::Success) GameData::instance()->SaveKeepingLevel();
}

PELMORA_COMPONENT(RunCashSaver, "RunCashSaver") {}

}  // namespace pelmora
