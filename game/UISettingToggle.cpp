// Sound and vibration switches.
#include "game/UISettingToggle.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "game/GameAudio.h"
#include "game/GameData.h"
#include "game/UIStringText.h"

bool UISettingToggle::value() const {
  const GameData::Data& d = GameData::instance()->saveData;
  return setting == Setting::Sound ? d.sfx : d.vibration;
}

void UISettingToggle::Toggle() {
  GameData& data = *GameData::instance();
  bool& flag = setting == Setting::Sound ? data.saveData.sfx : data.saveData.vibration;
  flag = !flag;
  // A level lowered with Page Down is not stored by a switch either.
  data.SaveKeepingLevel();
  Refresh();
  // Feedback only through what was just switched on, so switching off is itself quiet.
  GameAudio::Play(world(), "button");
  if (setting == Setting::Vibration) GameAudio::Vibrate(40);
}

void UISettingToggle::Refresh() {
  const bool on = value();
  if (label) {
    const std::string name =
        setting == Setting::Sound ? hudText("SOUND", "SOUND") : hudText("VIBRATION", "VIBRATION");
    label->text = name + " " + (on ? hudText("ON", "ON") : hudText("OFF", "OFF"));
  }
  if (offMark) offMark->setActive(!on);
}

PELMORA_COMPONENT(UISettingToggle, "UISettingToggle") {
  t.enumField(
      "setting", &UISettingToggle::setting,
      {{"Sound", UISettingToggle::Setting::Sound}, {"Vibration", UISettingToggle::Setting::Vibration}});
  t.field("label", &UISettingToggle::label);
  t.field("offMark", &UISettingToggle::offMark);
  t.method("Toggle", &UISettingToggle::Toggle);
}
