// Cash label.
#include "game/UICashUpdator.h"

#include "engine/core/Reflection.h"
#include "engine/platform/Application.h"
#include "game/GameData.h"
#include "ui/OxUIUtil.h"

namespace pelmora {

void UICashUpdator::onEnable() { GameData::onUpdateCoin.add(this, &UICashUpdator::Setup); }

void UICashUpdator::onDisable() { GameData::onUpdateCoin.remove(this, &UICashUpdator::Setup); }

void UICashUpdator::onStart() { Setup(GameData::instance()->saveData.cash); }

namespace {

/// The device's way of writing numbers, as the UI toolkit takes it.
Table::NumberCulture deviceCulture() {
  const engine::NumberSeparators device = engine::Application::numberSeparators();
  Table::NumberCulture culture;
  culture.decimalSeparator = device.decimalSeparator;
  culture.groupSeparator = device.groupSeparator;
  return culture;
}

}  // namespace

void UICashUpdator::Setup(int cash) {
  (void)cash;  // the label always shows the stored total
  label->text =
      OxUIUtil::CoinFormat(static_cast<int32_t>(GameData::instance()->saveData.cash), deviceCulture());
}

PELMORA_COMPONENT(UICashUpdator, "UICashUpdator") { t.field("label", &UICashUpdator::label); }

}  // namespace pelmora
