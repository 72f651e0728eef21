// The one stack of open windows (a Singleton): windows add themselves when enabled and remove
// themselves when disabled; the back key (Escape) closes the top window, or, with none open,
// runs onEscapeEvent. CleanUp closes every window at once.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/ui/SceneEvent.h"
#include "foundation/Singleton.h"

namespace pelmora {

class UIWindowBase;

/// The one stack of open windows: the back key (Escape) closes the top one.
class UIWindowManager : public Singleton<UIWindowManager> {
 public:
  /// Run when the back key is pressed while no window is open.
  engine::SceneEvent onEscapeEvent;
  /// Run when a removal leaves the stack empty.
  engine::SceneEvent onCloseAllWindowEvent;

  /// The number of windows on the stack.
  int Count() const { return static_cast<int>(windowList.size()); }
  /// Appends, without checking for duplicates.
  void AddWindow(UIWindowBase* windowBase);
  /// Removes the first occurrence (ignored while locked); an empty stack afterwards runs
  /// onCloseAllWindowEvent, even when nothing was removed.
  void RemoveWindow(UIWindowBase* windowBase);
  /// Closes the top window, or runs onEscapeEvent when none is open.
  void DoEscapeEvent();
  /// Closes every window, oldest first, without onCloseAllWindowEvent. A close that throws
  /// leaves the remaining windows open (and in the stack) and reaches the caller.
  void CleanUp();

  void onUpdate() override;

 private:
  std::vector<engine::Ref<UIWindowBase>> windowList;
  bool isLock = false;
};

}  // namespace pelmora
