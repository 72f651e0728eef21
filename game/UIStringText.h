// A label whose text comes from the string table: on enable it shows the current language's text
// for `id`. Labels keep the text their scene gave them when the table cannot be read or lacks the
// identifier, so a broken table never blanks the HUD.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

namespace pelmora {

namespace engine {
class World;
}

class UIStringText : public engine::Component {
 public:
  /// The string-table identifier ("TAP TO SWIM").
  std::string id;
  /// The label to fill; missing: the Text on the same object.
  engine::Ref<engine::Text> label;

  /// The table's text for `id` now (the label's own text when the table has none).
  void Refresh();

  void onEnable() override { Refresh(); }

 private:
  int sceneFontSize_ = 0;  // the size the scene gave, the largest a fitted text may take
};

/// Shared by the HUD: the string table's text for `id` filled with one number, or `fallback`
/// when the table is unusable or lacks `id`.
std::string hudText(const std::string& id, const std::string& fallback);
std::string hudText(const std::string& id, long long number, const std::string& fallback);

/// Shrinks `label` from `largestSize` until its widest line fits its rectangle: translations run
/// longer than the English the layout was made for.
void fitHudText(engine::Text& label, int largestSize);

/// Fills every HUD text of `world` (inactive panels too) again from the string table's current
/// language: after a change of language.
void refreshHudTexts(engine::World& world);

}  // namespace pelmora
