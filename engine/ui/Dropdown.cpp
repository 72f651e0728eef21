/*
 * Opens and closes the option list and carries the choice back to the dropdown. A click builds a
 * blocker over the root canvas and a copy of the template with one entry per option; both exist
 * only while the list is open. Entries and blocker share one click component, which calls back
 * into its owner to set the value, if it has an index, and then to close. The reference to the
 * list doubles as the open or closed state.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/core/ReflectionJson.h"
#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace pelmora {

namespace engine {

// With three options, 7 becomes 2; with none the value is 0. The value and caption are updated
// before the event, so listeners see the new state. Choosing the current value again raises
// nothing.
void Dropdown::setValue(int v) {
  int clamped = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  if (clamped == value_) return;
  value_ = clamped;
  refreshShownValue();
  onValueChanged.invoke(value_);
}

void Dropdown::refreshShownValue() {
  if (Text* caption = captionText.get())
    caption->text = options.empty() ? std::string() : options[static_cast<std::size_t>(value_)];
}

void Dropdown::show() {
  if (list_ || !isInteractable()) return;
  RectTransform* templ = templateRect.get();
  if (!templ) return;
  World& w = world();
  Canvas* own = sceneObject().getComponentInParent<Canvas>();
  // Without a canvas above there is no blocker, but the list still opens.
  Canvas* root = own ? &own->rootCanvas() : nullptr;

  // Blocker: a transparent full-canvas image just below the list.
  if (root) {
    SceneObject& b = w.createObject("Blocker", &root->transform());
    RectTransform& brt = b.addComponent<RectTransform>();
    // Anchors from 0 to 1 with a zero size delta stretch the blocker over its whole parent, at any
    // size.
    brt.setAnchors(Vector2::zero(), Vector2::one());
    brt.setSizeDelta(Vector2::zero());
    brt.setAnchoredPosition(Vector2::zero());
    Canvas& bc = b.addComponent<Canvas>();
    // A nested canvas would otherwise sort with the root. One below the list's order, 29999
    // against 30000, puts the blocker over the ordinary UI yet under the entries, so it gets only
    // the clicks that miss them.
    bc.overrideSorting = true;
    bc.sortingLayerName = root->sortingLayerName;
    bc.sortingOrder = kListSortingOrder - 1;
    Image& img = b.addComponent<Image>();
    img.color = Color::clear();
    // The index keeps its default of -1, so a click here closes the list without choosing.
    DropdownItem& click = b.addComponent<DropdownItem>();
    click.owner = Ref<Dropdown>(this);
    blocker_ = Ref<SceneObject>(b);
  }

  Ref<SceneObject> copyRef = w.instantiate(templ->sceneObject(), templ->transform().parent(), false);
  if (!copyRef) return;  // the list's own hooks destroyed it while it was made
  SceneObject& copy = *copyRef;
  copy.setName("Dropdown List");
  // A template may bring its own canvas, which is then reused.
  Canvas& lc = copy.getComponent<Canvas>() ? *copy.getComponent<Canvas>() : copy.addComponent<Canvas>();
  lc.overrideSorting = true;
  lc.sortingLayerName = root ? root->sortingLayerName : lc.sortingLayerName;
  lc.sortingOrder = kListSortingOrder;
  list_ = Ref<SceneObject>(copy);

  Transform* itemT = nullptr;
  // Depth-first search in hierarchy order: children are pushed in reverse so that the first is
  // popped first. The list's own root is passed over, and the first object named "Item" below it
  // wins.
  std::vector<Transform*> stack{&copy.transform()};
  while (!stack.empty() && !itemT) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t != &copy.transform() && t->sceneObject().name() == "Item") itemT = t;
    for (auto it = t->children().rbegin(); it != t->children().rend(); ++it) stack.push_back(*it);
  }
  if (itemT) {
    SceneObject& item = itemT->sceneObject();
    RectTransform* itemRect = RectTransform::of(item);
    float height = itemRect ? itemRect->rect().height : 20;
    // The pattern item is switched off before it is copied: it must not show beside the real
    // entries, and each copy is activated only once its label, position and click target are set.
    item.setActive(false);
    for (std::size_t i = 0; i < options.size(); ++i) {
      Ref<SceneObject> entryRef = w.instantiate(item, itemT->parent(), false);
      // An entry that did not survive its creation is skipped. The others keep their own index and
      // place, so a gap remains.
      if (!entryRef) continue;
      SceneObject& entry = *entryRef;
      entry.setName("Item " + std::to_string(i) + ": " + options[i]);
      if (Text* label = entry.getComponentInChildren<Text>(true)) label->text = options[i];
      if (RectTransform* er = RectTransform::of(entry)) {
        Vector2 ap = er->anchoredPosition();
        // Entries stack downwards from the pattern's position: at height 20, option 3 sits 60
        // lower.
        er->setAnchoredPosition({ap.x, ap.y - height * static_cast<float>(i)});
      }
      DropdownItem& click = entry.addComponent<DropdownItem>();
      click.owner = Ref<Dropdown>(this);
      click.index = static_cast<int>(i);
      entry.setActive(true);
    }
  }
  // Comes last, so the list appears with its entries already in place.
  copy.setActive(true);
}

// Can be called when nothing is open. Clearing list_ is what allows show() to open again.
void Dropdown::hide() {
  if (SceneObject* l = list_.get()) {
    l->setActive(false);
    world().destroy(*l);
  }
  if (SceneObject* b = blocker_.get()) {
    b->setActive(false);
    world().destroy(*b);
  }
  list_ = nullptr;
  blocker_ = nullptr;
}

void Dropdown::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  if (isExpanded())
    hide();
  else
    show();
}

void Dropdown::onDisable() {
  Selectable::onDisable();
  // The blocker hangs below the root canvas, not below the dropdown, so it would stay and swallow
  // clicks if it were not removed here.
  hide();
}

void DropdownItem::onPointerClick(PointerEventData& e) {
  if (e.button != PointerButton::Left) return;
  Dropdown* d = owner.get();
  if (!d) return;
  if (index >= 0) d->setValue(index);
  // Last, because it destroys the list or blocker that this very component sits on.
  d->hide();
}

void readDropdownValue(Dropdown& d, int v) { d.value_ = std::max(0, v); }

PELMORA_COMPONENT(Dropdown, "Dropdown") {
  t.base<Selectable>();
  t.field("template", &Dropdown::templateRect);
  t.field("captionText", &Dropdown::captionText);
  t.field("options", &Dropdown::options);
  t.field("value", [](Dropdown& d, const nlohmann::json& j, LoadContext& ctx) {
    if (!j.is_number_integer()) ctx.fail("expected a whole number");
    readDropdownValue(d, j.get<int>());
  });
  t.method("Show", &Dropdown::show);
  t.method("Hide", &Dropdown::hide);
}

// No fields to load: show() sets the owner and index when it adds the component.
PELMORA_COMPONENT(DropdownItem, "DropdownItem") {}

}  // namespace engine

}  // namespace pelmora
