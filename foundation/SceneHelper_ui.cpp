// SceneHelper's operations on UI types: grids, button-like objects, side-by-side placement,
// layout rebuilds and the sorting layer of a dropdown's open list.
#include "engine/physics/Collider2D.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RectTransform.h"
#include "foundation/SceneHelper.h"

namespace pelmora {

using namespace engine;

// Carries the scene-graph helpers over to UI objects. Grids are emptied through the general child
// destruction and filled with attached copies, button-like objects are shown and tinted, and two
// rects are placed by given widths. The dropdown operation differs from the rest: it starts a
// coroutine that goes on working after the call returns.
void SceneHelper::destroyAllChilds(LayoutGroup& grid) {
  destroyAllChilds(Ref<SceneObject>(grid.sceneObject()));
}

void SceneHelper::addChild(LayoutGroup& grid, Ref<Transform> child) {
  Transform* c = child.get();
  if (!c) return;
  c->setParent(&grid.transform(), true);
  // Scale and position are set after the move, so they replace whatever local values setParent
  // leaves.
  c->setLocalScale(Vector3::one());
  c->setLocalPosition(Vector3::zero());
}

SceneObject* SceneHelper::fillGridCopy(LayoutGroup& grid, SceneObject& prefab) {
  World& world = grid.world();
  // Placed where the template's stored position and rotation put it, then attached.
  Ref<SceneObject> copy =
      world.instantiate(prefab, prefab.transform().localPosition(), prefab.transform().localRotation());
  // Hooks can destroy the copy while it is being made, so it is held by a Ref, which then reads as
  // missing, and tested again after each such step.
  if (!copy) return nullptr;
  copy->transform().setParent(&grid.transform(), true);
  if (!copy) return nullptr;  // a hook run by the move destroyed it
  copy->transform().setLocalScale(Vector3::one());
  return copy.get();
}

void SceneHelper::SetEnable(Ref<SceneObject> obj, bool val) {
  SceneObject& o = required(obj, "SetEnable", "obj");
  const Color c = val ? Color::white() : Color(0.5f, 0.5f, 0.5f, 1);
  for (Image* image : o.getComponentsInChildren<Image>(false)) image->color = c;
  if (Collider2D* collider = o.getComponent<Collider2D>()) collider->setEnabled(val);
}

void SceneHelper::InvalidateBtn(Ref<SceneObject> obj, bool show, bool enable) {
  SceneObject& o = required(obj, "InvalidateBtn", "obj");
  // Activation comes first because SetEnable's image search skips inactive objects.
  o.setActive(show);
  if (show) SetEnable(obj, enable);
}

void SceneHelper::rebuildLayoutSafe(Ref<RectTransform> comp) {
  if (RectTransform* rt = comp.get()) LayoutRebuilder::forceRebuildLayoutImmediate(*rt);
}

void SceneHelper::layoutAandB(Ref<RectTransform> a, Ref<RectTransform> b, float aw, float bw, float space) {
  RectTransform& ra = required(a, "layoutAandB", "a");
  RectTransform& rb = required(b, "layoutAandB", "b");
  float start = -(aw + bw + space) * 0.5f;
  // With aw 100, bw 60 and space 20, start is -90, a goes to -50 and b to 60.
  ra.setAnchoredPosition({start + aw * 0.5f - space * 0.5f, ra.anchoredPosition().y});
  rb.setAnchoredPosition({start + aw + bw * 0.5f + space, rb.anchoredPosition().y});
}

void SceneHelper::layoutAandBleft(Ref<RectTransform> a, Ref<RectTransform> b, float aw, float bw,
                                  float space) {
  RectTransform& ra = required(a, "layoutAandBleft", "a");
  RectTransform& rb = required(b, "layoutAandBleft", "b");
  float start = -(aw + bw + space) * 0.5f;
  float w = rb.rect().width;
  ra.setAnchoredPosition({start + aw * 0.5f - space * 0.5f, ra.anchoredPosition().y});
  // Here bw only shifts start. With the widths above and a current width of 40, b goes to -90 +
  // 100 + 20 + 20 = 50.
  rb.setAnchoredPosition({start + aw + space + w * 0.5f, rb.anchoredPosition().y});
}

void SceneHelper::showDropdownOnLayer(Ref<Dropdown> dd, std::string layer) {
  Dropdown* d = dd.get();
  // An inactive dropdown gets no sequence, so activating it later needs a new call.
  if (!d || !d->sceneObject().activeInHierarchy()) return;
  d->startCoroutine(doShowDropdownOnLayer(dd, std::move(layer)));
}

// Both parameters are taken by value so that they live in the coroutine's own frame across each
// wait.
Coroutine SceneHelper::doShowDropdownOnLayer(Ref<Dropdown> dd, std::string layer) {
  // Ends only when dd's object is deactivated or dd is destroyed, which stops dd's sequences.
  while (true) {
    // The dropdown and its canvas are looked up anew every frame, since the open list may come and
    // go between frames.
    if (Dropdown* d = dd.get())
      if (Canvas* canvas = d->sceneObject().getComponentInChildren<Canvas>(false))
        canvas->sortingLayerName = layer;
    co_await nextFrame();
  }
}

}  // namespace pelmora
