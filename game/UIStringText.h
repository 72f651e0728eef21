// A label whose text comes from the string table: on enable it shows the current language's text
// for `id`. Labels keep the text their scene gave them when the table cannot be read or lacks the
// identifier, so a broken table never blanks the HUD.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Text.h"

class UIStringText : public engine::Component {
 public:
  /// The string-table identifier ("TAP TO SWIM").
  std::string id;
  /// The label to fill; missing: the Text on the same object.
  engine::Ref<engine::Text> label;

  /// The table's text for `id` now (the label's own text when the table has none).
  void Refresh();

  void onEnable() override { Refresh(); }
};

/// Shared by the HUD: the string table's text for `id` filled with one number, or `fallback`
/// when the table is unusable or lacks `id`.
std::string hudText(const std::string& id, const std::string& fallback);
std::string hudText(const std::string& id, long long number, const std::string& fallback);
