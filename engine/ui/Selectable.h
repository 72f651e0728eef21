// Interactive UI controls. Selectable holds the interactable switch and the colour tint of its
// target graphic (normal / highlighted / pressed / disabled), driven by pointer enter, exit,
// down and up. Button raises onClick on a click while interactable; its listeners are added in
// code or bound in the scene file to a named method (see SceneEvent).
#pragma once

#include "engine/core/Component.h"
#include "engine/math/Color.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/SceneEvent.h"

namespace pelmora {

namespace engine {

struct ColorBlock {
  Color normalColor = Color::white();
  Color highlightedColor{0.961f, 0.961f, 0.961f, 1};
  Color pressedColor{0.784f, 0.784f, 0.784f, 1};
  Color selectedColor{0.961f, 0.961f, 0.961f, 1};
  Color disabledColor{0.784f, 0.784f, 0.784f, 0.502f};
  float colorMultiplier = 1;
  float fadeDuration = 0.1f;
};

class Selectable : public Component,
                   public IPointerEnterHandler,
                   public IPointerExitHandler,
                   public IPointerDownHandler,
                   public IPointerUpHandler {
 public:
  enum class Transition { None = 0, ColorTint = 1 };
  enum class State { Normal, Highlighted, Pressed, Disabled };

  Transition transition = Transition::ColorTint;
  ColorBlock colors;
  /// The graphic the tint applies to; found on the same object when not set.
  Ref<Graphic> targetGraphic;

  bool interactable() const { return interactable_; }
  void setInteractable(bool value);
  /// Interactable, and active and enabled.
  bool isInteractable() const { return interactable_ && isActiveAndEnabled(); }
  State currentState() const;

  void onPointerEnter(PointerEventData& eventData) override;
  void onPointerExit(PointerEventData& eventData) override;
  void onPointerDown(PointerEventData& eventData) override;
  void onPointerUp(PointerEventData& eventData) override;

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;

 protected:
  /// Applies the tint of the current state (instantly when asked).
  void applyState(bool instant);

 private:
  friend struct SelectableFields;
  bool interactable_ = true;
  bool pointerInside_ = false;
  bool pointerDown_ = false;
};

class Button : public Selectable, public IPointerClickHandler {
 public:
  /// Multicast, no argument.
  using ButtonClickedEvent = SceneEvent;
  ButtonClickedEvent onClick;

  void onPointerClick(PointerEventData& eventData) override;
  /// Clicks the button from code (as a click would: only while interactable).
  void press();
};

}  // namespace engine

}  // namespace pelmora
