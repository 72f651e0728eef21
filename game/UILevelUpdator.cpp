// Level label.
#include "game/UILevelUpdator.h"

#include <string>

#include "engine/core/Reflection.h"
#include "game/GameData.h"
#include "game/UIStringText.h"

namespace pelmora {

void UILevelUpdator::onEnable() { GameData::onUpdateLevel.add(this, &UILevelUpdator::Setup); }

void UILevelUpdator::onDisable() { GameData::onUpdateLevel.remove(this, &UILevelUpdator::Setup); }

void UILevelUpdator::onStart() { Setup(GameData::instance()->saveData.level); }

void UILevelUpdator::Setup(int level) {
  // 64-bit, so the last level still reads one higher instead of wrapping.
  const long long shown = static_cast<long long>(level) + 1;
  label->text = hudText("LEVEL", shown, "LEVEL " + std::to_string(shown));
}

PELMORA_COMPONENT(UILevelUpdator, "UILevelUpdator") { t.field("label", &UILevelUpdator::label); }

}  // namespace pelmora
