// String-table labels.
#include "game/UIStringText.h"

#include <atomic>
#include <exception>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "tables/StringTable.h"

namespace {
/// The table, or nullptr with one warning per failure (the HUD then keeps its scene texts).
StringTable* table() {
  try {
    return &StringTable::instance();
  } catch (const std::exception& e) {
    static std::atomic<bool> warned{false};
    if (!warned.exchange(true))
      engine::log::warning(std::string("HUD texts stay in their default language: ") + e.what());
    return nullptr;
  }
}
}  // namespace

std::string hudText(const std::string& id, const std::string& fallback) {
  StringTable* t = table();
  if (!t || !t->HasString(id)) return fallback;
  return t->Find(id);
}

std::string hudText(const std::string& id, long long number, const std::string& fallback) {
  StringTable* t = table();
  if (!t || !t->HasString(id)) return fallback;
  try {
    return t->Format(id, number);
  } catch (const std::exception& e) {
    engine::log::warning("String table text '" + id + "' is no usable pattern: " + e.what());
    return fallback;
  }
}

void UIStringText::Refresh() {
  engine::Text* text = label ? label.get() : sceneObject().getComponent<engine::Text>();
  if (!text || id.empty()) return;
  text->text = hudText(id, text->text);
}

PELMORA_COMPONENT(UIStringText, "UIStringText") {
  t.field("id", &UIStringText::id);
  t.field("label", &UIStringText::label);
}
