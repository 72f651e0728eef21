// A button that flips one switch of the saved record, sound (`sfx`) or vibration, saves the
// record and shows the switch's state on its label ("SOUND ON" in the current language).
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class UISettingToggle : public engine::Component {
 public:
  enum class Setting { Sound = 0, Vibration = 1 };

  Setting setting = Setting::Sound;
  /// Shows the state; missing: no label.
  engine::Ref<engine::Text> label;
  /// Graphic dimmed while the switch is off; missing: none.
  engine::Ref<engine::SceneObject> offMark;

  /// Flips the switch, saves the record, then gives feedback through the switch turned on.
  void Toggle();
  /// The switch's current value in the record.
  bool value() const;
  /// Label and marker from the record.
  void Refresh();

  void onEnable() override { Refresh(); }
};
