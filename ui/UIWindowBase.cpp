/*
 * Ties a window's active state to the manager's stack and closes it through the virtual
 * DestroyWindow. Enabling adds the window; disabling removes it and clears the guard flag, so a
 * reopened window can be closed again.
 */
#include "ui/UIWindowBase.h"

#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "ui/UIWindowManager.h"

namespace pelmora {

using namespace engine;

void UIWindowBase::onPointerClick(PointerEventData& eventData) { OnPointerClickEvent(eventData); }

void UIWindowBase::OnPointerClickEvent(PointerEventData& eventData) {
  SceneObject* hit = eventData.pointerCurrentRaycast.gameObject.get();
  if (hit && hit->name() == "dimmed") DestroyWindow();
}

void UIWindowBase::DestroyWindow() {
  if (destoyingWindow) return;
  // Set before DoDestroy, so a callback that calls DestroyWindow again returns at once instead of
  // recursing.
  destoyingWindow = true;
  DoDestroy();
}

void UIWindowBase::DoDestroy() {
  // The onDestroy callback may destroy this component, so the Ref is tested before onDestroyEvent
  // is touched.
  Ref<UIWindowBase> self(this);
  if (onDestroy)
    onDestroy();
  else
    sceneObject().setActive(false);  // the disable hook removes the window from the stack
  if (self && !onDestroyEvent.empty()) onDestroyEvent.invoke();
}

void UIWindowBase::onStart() {
  destoyingWindow = false;
  if (!onStartEvent.empty()) onStartEvent.invoke();
}

void UIWindowBase::onEnable() {
  if (Ref<UIWindowManager> m = UIWindowManager::instance()) m->AddWindow(this);
}

void UIWindowBase::onDisable() {
  if (Ref<UIWindowManager> m = UIWindowManager::instance()) m->RemoveWindow(this);
  destoyingWindow = false;
}

PELMORA_COMPONENT(UIWindowBase, "UIWindowBase") {
  t.field("onStartEvent", &UIWindowBase::onStartEvent);
  t.field("onDestroyEvent", &UIWindowBase::onDestroyEvent);
  t.method("DestroyWindow", &UIWindowBase::DestroyWindow);
}

}  // namespace pelmora
