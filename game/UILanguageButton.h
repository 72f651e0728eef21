// The language button of the start screen: each click makes the string table's next language
// current (stored by the table under its settings key, so the choice survives a restart), fills
// every HUD text again and shows the new language's own name on its label.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pelmora {

class UILanguageButton : public engine::Component {
 public:
  /// Shows the current language's name; missing: no label.
  engine::Ref<engine::Text> label;

  /// The table's next language after the current one (wrapping), then a refresh of the HUD.
  void Cycle();
  /// The label from the table's current language.
  void Refresh();

  void onEnable() override { Refresh(); }

 private:
  int labelFontSize_ = 0;
};

}  // namespace pelmora
