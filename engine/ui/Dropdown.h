// A dropdown control: a caption showing the chosen option and, when clicked, an open list of
// the options on a canvas of its own (so it can sort above everything else), with a full-screen
// blocker below it that closes the list when clicked outside.
// The list is a copy of `templateRect` (an inactive child of the dropdown) holding an object
// named "Item" with a Text below it; the item is copied once per option.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

namespace pelmora {

namespace engine {

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  /// Sorting order of the open list's canvas (the blocker sits one below).
  static constexpr int kListSortingOrder = 30000;

  Ref<RectTransform> templateRect;
  Ref<Text> captionText;
  std::vector<std::string> options;
  /// Raised with the new value when the chosen option changes.
  Event<int> onValueChanged;

  int value() const { return value_; }
  /// Clamped into the options; raises onValueChanged when it changes.
  void setValue(int v);

  /// Opens the list (nothing when already open or there is no template).
  void show();
  /// Closes the list.
  void hide();
  bool isExpanded() const { return static_cast<bool>(list_); }
  /// The open list's scene object; nullptr when closed.
  SceneObject* list() const { return list_.get(); }

  void onPointerClick(PointerEventData& eventData) override;
  void onStart() override { refreshShownValue(); }
  void onDisable() override;

  void refreshShownValue();

 private:
  friend struct DropdownFields;
  friend void readDropdownValue(Dropdown&, int);
  int value_ = 0;
  Ref<SceneObject> list_;
  Ref<SceneObject> blocker_;
};

/// Clicks on an open list's items and on the blocker; added by Dropdown::show.
class DropdownItem final : public Component, public IPointerClickHandler {
 public:
  Ref<Dropdown> owner;
  int index = -1;  // -1: the blocker
  void onPointerClick(PointerEventData& eventData) override;
};

}  // namespace engine

}  // namespace pelmora
