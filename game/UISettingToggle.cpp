// Sound and vibration switches.
#include "game/UISettingToggle.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Graphic.h"
#include "game/GameAudio.h"
#include "game/GameData.h"
#include "game/UIStringText.h"

namespace pelmora {

// Flips one stored switch, sound or vibration as `setting` selects, and shows its state. Toggle
// changes the shared save data, saves it and then calls Refresh, which reads the flag back through
// value() rather than keeping a copy.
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
    const std::string name = setting == Setting::Sound ? "SOUND" : "VIBRATION";
    const std::string state = on ? "ON" : "OFF";
    // The whole phrase where the table has it (a state word may agree with the switch's name),
    // else the name and the state word.
    label->text = hudText(name + " " + state, hudText(name, name) + " " + hudText(state, state));
    if (labelFontSize_ == 0) labelFontSize_ = label->fontSize;
    fitHudText(*label, labelFontSize_);
  }
  if (offMark) offMark->setActive(!on);
  // The face itself says OFF too: greyed and darker, the scene's colour when on.
  if (auto* face = sceneObject().getComponent<engine::Image>()) {
    if (!faceColor_) faceColor_ = face->color;
    const engine::Color c = *faceColor_;
    const engine::Color grey{0.34f, 0.37f, 0.42f, c.a};
    face->color = on ? c : engine::Color::lerp(c, grey, 0.75f);
  }
}

PELMORA_COMPONENT(UISettingToggle, "UISettingToggle") {
  t.enumField(
      "setting", &UISettingToggle::setting,
      {{"Sound", UISettingToggle::Setting::Sound}, {"Vibration", UISettingToggle::Setting::Vibration}});
  t.field("label", &UISettingToggle::label);
  t.field("offMark", &UISettingToggle::offMark);
  t.method("Toggle", &UISettingToggle::Toggle);
}

}  // namespace pelmora
