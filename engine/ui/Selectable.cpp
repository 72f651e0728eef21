/*
 * Turns pointer events and the interactable switch into a tint on a Graphic. The pointer handlers
 * only update two flags and call applyState(), which works out the state afresh and starts a
 * colour fade towards it. Button adds the click, and the field descriptions at the end let scene
 * files fill both types.
 */
#include "engine/ui/Selectable.h"

#include "engine/core/Reflection.h"

namespace pelmora {

namespace engine {

void Selectable::setInteractable(bool value) {
  // An unchanged value returns early, so it doesn't start another fade.
  if (interactable_ == value) return;
  interactable_ = value;
  applyState(false);
}

// The order of the tests is the priority. A button held while the pointer slides off counts as
// Normal, and as Pressed again when the pointer returns.
Selectable::State Selectable::currentState() const {
  if (!isInteractable()) return State::Disabled;
  if (pointerDown_ && pointerInside_) return State::Pressed;
  if (pointerInside_) return State::Highlighted;
  return State::Normal;
}

void Selectable::applyState(bool instant) {
  if (transition != Transition::ColorTint) return;
  Graphic* g = targetGraphic.get();
  // Looked up on each call while targetGraphic is empty, and not stored.
  if (!g) g = sceneObject().getComponent<Graphic>();
  if (!g) return;
  Color c;
  switch (currentState()) {
    case State::Normal:
      c = colors.normalColor;
      break;
    case State::Highlighted:
      c = colors.highlightedColor;
      break;
    case State::Pressed:
      c = colors.pressedColor;
      break;
    case State::Disabled:
      c = colors.disabledColor;
      break;
  }
  g->crossFadeColor(c * colors.colorMultiplier, instant ? 0 : colors.fadeDuration, true, true);
}

void Selectable::onPointerEnter(PointerEventData&) {
  pointerInside_ = true;
  applyState(false);
}
void Selectable::onPointerExit(PointerEventData&) {
  pointerInside_ = false;
  applyState(false);
}
void Selectable::onPointerDown(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = true;
  // A press implies the pointer is over the control, so Pressed shows even if no enter event came
  // first.
  pointerInside_ = true;
  applyState(false);
}
void Selectable::onPointerUp(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  pointerDown_ = false;
  applyState(false);
}

void Selectable::onCreate() {
  if (!targetGraphic) targetGraphic = Ref<Graphic>(sceneObject().getComponent<Graphic>());
}
void Selectable::onEnable() { applyState(true); }
void Selectable::onDisable() {
  // Both flags are cleared so that enabling the control again doesn't start from an old hover or
  // press. The tint goes back to white at once, whatever the transition setting.
  pointerInside_ = false;
  pointerDown_ = false;
  if (Graphic* g = targetGraphic.get()) g->crossFadeColor(Color::white(), 0, true, true);
}

void Button::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  press();
}

// Clicks, code and the registered "Press" method all come through here, so the interactable check
// holds for each.
void Button::press() {
  if (!isInteractable()) return;
  onClick.invoke();
}

// A friend of Selectable, which lets the loader write the private interactable_ directly, without
// the fade that setInteractable() starts.
struct SelectableFields {
  static void describe(TypeBuilder<Selectable>& t) {
    t.field("interactable", [](Selectable& s, const nlohmann::json& j, LoadContext& ctx) {
      reflect::Codec<bool>::read(j, s.interactable_, ctx);
    });
    t.enumField("transition", &Selectable::transition,
                {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}});
    t.field("targetGraphic", &Selectable::targetGraphic);
    t.field("colors", [](Selectable& s, const nlohmann::json& j, LoadContext& ctx) {
      std::string base = ctx.path;
      const bool isObject = reflect::forEachMember(j, [&](const std::string& k, const nlohmann::json& v) {
        ctx.path = base + "/" + k;
        ColorBlock& b = s.colors;
        // Colours are matched first; null sends the key on to the two float entries, and then to
        // the error. Members the object leaves out keep their values.
        Color* c = k == "normalColor"        ? &b.normalColor
                   : k == "highlightedColor" ? &b.highlightedColor
                   : k == "pressedColor"     ? &b.pressedColor
                   : k == "selectedColor"    ? &b.selectedColor
                   : k == "disabledColor"    ? &b.disabledColor
                                             : nullptr;
        if (c) {
          reflect::Codec<Color>::read(v, *c, ctx);
        } else if (k == "colorMultiplier") {
          reflect::Codec<float>::read(v, b.colorMultiplier, ctx);
        } else if (k == "fadeDuration") {
          reflect::Codec<float>::read(v, b.fadeDuration, ctx);
        } else {
          ctx.fail("unknown colour block entry \"" + k + "\"");
        }
      });
      if (!isObject) ctx.fail("expected an object of colours");
      ctx.path = base;
    });
  }
};

PELMORA_COMPONENT(Selectable, "Selectable") { SelectableFields::describe(t); }

PELMORA_COMPONENT(Button, "Button") {
  t.base<Selectable>();
  t.field("onClick", &Button::onClick);
  t.method("Press", &Button::press);
}

}  // namespace engine

}  // namespace pelmora
