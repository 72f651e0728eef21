// A modal window of the window stack: it registers with UIWindowManager while its object is
// active, closes on DestroyWindow (by default by deactivating its object), and closes itself
// when a click lands on its backdrop object named "dimmed". Use directly or derive from it.
#pragma once

#include <functional>

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"
#include "engine/ui/SceneEvent.h"

namespace pelmora {

/// A modal window of the window stack (UIWindowManager): on the stack while its object is active,
/// closed by DestroyWindow or a click on its "dimmed" backdrop.
class UIWindowBase : public engine::Component, public engine::IPointerClickHandler {
 public:
  /// Run once, before the window's first frame.
  engine::SceneEvent onStartEvent;
  /// Run at the end of every close that DestroyWindow performs.
  engine::SceneEvent onDestroyEvent;

  /// Sealed: hands the click to OnPointerClickEvent.
  void onPointerClick(engine::PointerEventData& eventData) final;
  /// Closes the window, once per close: further calls do nothing until it is deactivated.
  virtual void DestroyWindow();

  void onStart() override;
  void onUpdate() override {}
  void onEnable() override;
  void onDisable() override;

 protected:
  /// A click whose hit object is named exactly "dimmed" closes the window.
  virtual void OnPointerClickEvent(engine::PointerEventData& eventData);

  /// When set, runs instead of deactivating the window's object (the window then stays in the
  /// stack until something deactivates it).
  std::function<void()> onDestroy;
  /// True from a DestroyWindow until the window is deactivated, so a close runs once.
  bool destoyingWindow = false;

 private:
  void DoDestroy();
};

}  // namespace pelmora
