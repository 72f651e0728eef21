/*
 * Keeps the open windows in the order they were enabled, the newest at the back as the top one.
 * Windows call AddWindow and RemoveWindow from their enable and disable hooks, so a close normally
 * shrinks the list from inside DestroyWindow. CleanUp locks out those removals while it closes the
 * windows.
 */
#include "ui/UIWindowManager.h"

#include <algorithm>

#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "ui/UIWindowBase.h"

namespace pelmora {

using namespace engine;

void UIWindowManager::AddWindow(UIWindowBase* windowBase) {
  windowList.push_back(Ref<UIWindowBase>(windowBase));
}

void UIWindowManager::RemoveWindow(UIWindowBase* windowBase) {
  if (isLock) return;
  auto it = std::find_if(windowList.begin(), windowList.end(),
                         [&](const Ref<UIWindowBase>& w) { return w.get() == windowBase; });
  if (it != windowList.end()) windowList.erase(it);
  if (windowList.empty() && !onCloseAllWindowEvent.empty()) onCloseAllWindowEvent.invoke();
}

void UIWindowManager::DoEscapeEvent() {
  if (!windowList.empty()) {
    if (UIWindowBase* top = windowList.back().get()) top->DestroyWindow();
    return;
  }
  if (!onEscapeEvent.empty()) onEscapeEvent.invoke();
}

void UIWindowManager::CleanUp() {
  // While removals are ignored, entries keep their positions: if the third close throws, closed is
  // 2 and erasing the first two entries drops just the windows already closed.
  isLock = true;
  auto windows = windowList;
  std::size_t closed = 0;
  try {
    for (; closed < windows.size(); ++closed)
      if (UIWindowBase* w = windows[closed].get()) w->DestroyWindow();
  } catch (...) {
    // The windows closed so far leave the stack; the failing one and the rest stay.
    windowList.erase(windowList.begin(),
                     windowList.begin() + static_cast<std::ptrdiff_t>(std::min(closed, windowList.size())));
    isLock = false;
    throw;
  }
  // The lock kept the closed windows listed, so they are dropped here, along with those whose
  // onDestroy left them active.
  windowList.clear();
  isLock = false;
}

void UIWindowManager::onUpdate() {
  if (world().input().getKeyDown(KeyCode::Escape)) DoEscapeEvent();
}

PELMORA_COMPONENT(UIWindowManager, "UIWindowManager") {
  t.field("onEscapeEvent", &UIWindowManager::onEscapeEvent);
  t.field("onCloseAllWindowEvent", &UIWindowManager::onCloseAllWindowEvent);
  t.method("DoEscapeEvent", &UIWindowManager::DoEscapeEvent);
  t.method("CleanUp", &UIWindowManager::CleanUp);
}

}  // namespace pelmora
