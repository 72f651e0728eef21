// Main screen: step panels, result actions, level keys and the coin pickup effect.
#include "game/UIMain.h"

#include <exception>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "game/GameAudio.h"
#include "game/GameData.h"
#include "game/GameLanguage.h"
#include "game/GameManager.h"
#include "game/UICommon.h"
#include "tables/StringTable.h"
#include "ui/OxUIUtil.h"

namespace pelmora {

// Ties the game manager's steps to the screen: its broadcast picks the visible panel, while the
// buttons and level keys adjust the level and then request the Ready step. onCreate settles the
// language, onEnable subscribes, and onStart publishes the cameras and canvas through UICommon.
// OnGetCash reads them back from there, so it must not run before onStart.
void UIMain::onCreate() {
  try {
    chooseStartLanguage(StringTable::instance());
  } catch (const std::exception& e) {
    // A bad stored choice or table keeps the table's default language; the game goes on.
    engine::log::warning(std::string("Language not changed: ") + e.what());
  }
}

void UIMain::onEnable() { GameManager::onChangeGameStep.add(this, &UIMain::OnChangeGameStep); }

void UIMain::onDisable() { GameManager::onChangeGameStep.remove(this, &UIMain::OnChangeGameStep); }

void UIMain::onStart() {
  instance = this;
  UICommon::mainCam = mainCam;
  UICommon::uiCam = uiCam;
  UICommon::canvas = canvas;
}

void UIMain::OnChangeGameStep(GameStep step) {
  // With three panels, step 1 shows stepRoots[1] and hides the other two. A negative step becomes
  // a huge index and, like one past the list, matches no entry, so all panels are hidden.
  const auto value = static_cast<std::size_t>(static_cast<int32_t>(step));
  for (std::size_t i = 0; i < stepRoots.size(); ++i) stepRoots[i]->setActive(i == value);
}

void UIMain::OnClickRestart() {
  GameAudio::Play(world(), "button");
  GameManager::instance->SetGameStep(GameStep::Ready);
}

void UIMain::OnClickNextLevel() {
  GameAudio::Play(world(), "button");
  // The level goes up before Ready is requested, so whatever responds to that step reads the new
  // level.
  GameData::instance()->AddLevel();
  GameManager::instance->SetGameStep(GameStep::Ready);
}

void UIMain::OnGetCash(engine::Vector3 pos) {
  engine::Ref<engine::SceneObject> copy = world().instantiate(*cashEffectPrefab, &*cashEffectRoot);
  if (!copy) return;
  // `pos` is a point in the game world, while the copy hangs under the effect root of the UI, so
  // the point is converted through both cameras and the canvas first.
  copy->transform().setPosition(
      OxUIUtil::WorldToUISpace(*UICommon::mainCam, UICommon::uiCam, *UICommon::canvas, pos));
}

void UIMain::onUpdate() {
  const engine::Input& input = world().input();
  // The keys are tested independently: Page Up and Page Down in the same frame raise the level,
  // lower it again and request Ready twice.
  if (input.getKeyDown(engine::KeyCode::PageUp)) {
    GameData::instance()->AddLevel();
    GameManager::instance->SetGameStep(GameStep::Ready);
  }
  if (input.getKeyDown(engine::KeyCode::PageDown)) {
    GameData::instance()->DecLevel();
    GameManager::instance->SetGameStep(GameStep::Ready);
  }
  // Requests Ready without touching the level, as OnClickRestart does, but without the click
  // sound.
  if (input.getKeyDown(engine::KeyCode::Home)) GameManager::instance->SetGameStep(GameStep::Ready);
}

PELMORA_COMPONENT(UIMain, "UIMain") {
  t.field("mainCam", &UIMain::mainCam);
  t.field("uiCam", &UIMain::uiCam);
  t.field("canvas", &UIMain::canvas);
  t.field("cashEffectPrefab", &UIMain::cashEffectPrefab);
  t.field("cashEffectRoot", &UIMain::cashEffectRoot);
  t.field("stepRoots", &UIMain::stepRoots);
  t.method("OnClickRestart", &UIMain::OnClickRestart);
  t.method("OnClickNextLevel", &UIMain::OnClickNextLevel);
}

}  // namespace pelmora
