// The touch-to-start area: a pointer going down on its rectangle starts the run. So does one going
// down on the black bars around the 9:16 view, where no canvas lies to catch it: a player aims at
// the whole screen.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace pelmora {

class UITouchToStart : public engine::Component, public engine::IPointerDownHandler {
 public:
  void onPointerDown(engine::PointerEventData& eventData) override;
  /// A press outside the UI camera's view (on a bar) starts the run like one on the area.
  void onUpdate() override;
};

}  // namespace pelmora
