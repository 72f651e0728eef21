// A button that flips one switch of the saved record, sound (`sfx`) or vibration, saves the
// record and shows the switch's state on its label ("SOUND ON" in the current language).
#pragma once

#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/ui/Text.h"

namespace pelmora {

class UISettingToggle : public engine::Component {
 public:
  enum class Setting { Sound = 0, Vibration = 1 };

  Setting setting = Setting::Sound;
  /// Shows the state; missing: no label.
  engine::Ref<engine::Text> label;
  /// Shown while the switch is off (a strike through the button); missing: none. The button's
  /// own face is greyed while off as well.
  engine::Ref<engine::SceneObject> offMark;

  /// Flips the switch, saves the record, then gives feedback through the switch turned on.
  void Toggle();
  /// The switch's current value in the record.
  bool value() const;
  /// Label and marker from the record.
  void Refresh();

  void onEnable() override { Refresh(); }

 private:
  int labelFontSize_ = 0;  // the label's size in the scene, the largest a fitted text may take
  std::optional<engine::Color> faceColor_;  // the button face's colour in the scene (when on)
};

}  // namespace pelmora
