// Start language of the HUD.
#include "game/GameLanguage.h"

#include <algorithm>
#include <optional>

#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "tables/StringTable.h"

namespace pelmora {

// Settles the HUD's language in two stages. chooseStartLanguage consults the device only while the
// stored language key is empty, passing its preferences through firstTableLanguage; a match goes
// to ChangeLanguage, and otherwise LoadLanguage decides.
std::optional<engine::Language> firstTableLanguage(const StringTable& table,
                                                   const std::vector<engine::Language>& preferred) {
  auto has = [&](engine::Language l) {
    return std::find(table.languages.begin(), table.languages.end(), l) != table.languages.end();
  };
  // Device order wins over table order: with Korean and English in the table, a device preferring
  // French, English, Korean gets English.
  for (engine::Language l : preferred) {
    // A device that names no script or region is most likely Simplified.
    if (l == engine::Language::Chinese) l = engine::Language::ChineseSimplified;
    if (has(l)) return l;
  }
  if (has(engine::Language::English)) return engine::Language::English;
  return std::nullopt;
}

void chooseStartLanguage(StringTable& table) {
  if (engine::SettingsStore::instance().getString(StringTable::kLanguageKey, "").empty()) {
    if (auto first = firstTableLanguage(table, engine::Application::systemLanguages())) {
      table.ChangeLanguage(*first);
      return;
    }
  }
  table.LoadLanguage();
}

}  // namespace pelmora
