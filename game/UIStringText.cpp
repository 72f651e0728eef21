// String-table labels.
#include "game/UIStringText.h"

#include <algorithm>
#include <atomic>
#include <exception>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/GameData.h"
#include "game/UILanguageButton.h"
#include "game/UILevelUpdator.h"
#include "game/UISettingToggle.h"
#include "tables/StringTable.h"

namespace pelmora {

namespace {
/// The table, or nullptr with one warning per failure (the HUD then keeps its scene texts).
StringTable* table() {
  try {
    return &StringTable::instance();
  } catch (const std::exception& e) {
    static std::atomic<bool> warned{false};
    // exchange returns the previous value, so just the first failing call logs, even when several
    // threads fail together; later ones return nullptr silently.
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
  // A translation that cannot be used as a pattern costs this one text alone: the caller gets its
  // fallback and the other labels still fill.
  try {
    return t->Format(id, number);
  } catch (const std::exception& e) {
    engine::log::warning("String table text '" + id + "' is no usable pattern: " + e.what());
    return fallback;
  }
}

void fitHudText(engine::Text& label, int largestSize) {
  const engine::RectTransform* rect = engine::RectTransform::of(label.sceneObject());
  // Back to full size before measuring, because preferredWidth depends on the current size. This
  // also lets a short text grow again after a long one had shrunk the label.
  label.fontSize = largestSize;
  if (!rect || rect->rect().width <= 0) return;
  const float room = rect->rect().width * 0.92f;  // a margin, so no text touches its edges
  // The width scales with the size: one step gets close, a few more make sure.
  const float wide = label.preferredWidth();
  if (wide <= room || wide <= 0) return;
  // At size 40, a text 500 wide with room for 400 drops straight to 32. The cast rounds down, and
  // the loop below takes off single points if the measured width is still too large, stopping at
  // 1.
  label.fontSize = std::max(1, static_cast<int>(largestSize * room / wide));
  while (label.fontSize > 1 && label.preferredWidth() > room) --label.fontSize;
}

void refreshHudTexts(engine::World& world) {
  world.forEachObject(
      [](engine::SceneObject& o) {
        // Each kind of HUD text is listed here by type; a new kind must be added, or it keeps the
        // former language until something else refreshes it.
        for (engine::Component* c : o.components()) {
          if (auto* s = dynamic_cast<UIStringText*>(c)) s->Refresh();
          if (auto* t = dynamic_cast<UISettingToggle*>(c)) t->Refresh();
          // Setup needs the level passed in and writes to the label unconditionally, so a level
          // component without a label is skipped.
          if (auto* l = dynamic_cast<UILevelUpdator*>(c); l && l->label)
            l->Setup(GameData::instance()->saveData.level);
          if (auto* b = dynamic_cast<UILanguageButton*>(c)) b->Refresh();
        }
      },
      true);
}

void UIStringText::Refresh() {
  engine::Text* text = label ? label.get() : sceneObject().getComponent<engine::Text>();
  if (!text || id.empty()) return;
  // Zero means not yet taken. The size is read before the first fit, since afterwards the label
  // may hold a reduced one.
  if (sceneFontSize_ == 0) sceneFontSize_ = text->fontSize;
  text->text = hudText(id, text->text);
  fitHudText(*text, sceneFontSize_);
}

PELMORA_COMPONENT(UIStringText, "UIStringText") {
  t.field("id", &UIStringText::id);
  t.field("label", &UIStringText::label);
}

}  // namespace pelmora
