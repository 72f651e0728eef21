// Language button.
#include "game/UILanguageButton.h"

#include <algorithm>
#include <exception>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "game/GameAudio.h"
#include "game/UIStringText.h"
#include "tables/StringTable.h"

namespace pelmora {

// Steps the string table to the language after the current one, then refills the HUD through
// refreshHudTexts, which reaches this button's own Refresh too. A failure on the way is logged and
// skips the refill.
void UILanguageButton::Cycle() {
  GameAudio::Play(world(), "button");
  try {
    StringTable& table = StringTable::instance();
    const auto& list = table.languages;
    if (list.empty()) return;
    auto at = std::find(list.begin(), list.end(), table.curretnSelectLang);
    // With three languages, the third wraps to the first; a current language that is not in the
    // list also leads to the first.
    const auto next = at == list.end() || at + 1 == list.end() ? list.begin() : at + 1;
    table.ChangeLanguage(*next);
  } catch (const std::exception& e) {
    engine::log::warning(std::string("Language not changed: ") + e.what());
    return;
  }
  refreshHudTexts(world());
}

void UILanguageButton::Refresh() {
  if (!label) return;
  // Taken once, before fitHudText can shrink the label; read later, it would make the reduced size
  // the new upper limit.
  if (labelFontSize_ == 0) labelFontSize_ = label->fontSize;
  label->text = hudText("LANGUAGE", label->text);
  fitHudText(*label, labelFontSize_);
}

PELMORA_COMPONENT(UILanguageButton, "UILanguageButton") {
  t.field("label", &UILanguageButton::label);
  t.method("Cycle", &UILanguageButton::Cycle);
}

}  // namespace pelmora
