// The HUD's pause button. It pauses as the pointer goes down, so the press is never read as the
// start of a dive.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

namespace pelmora {

class UIPauseButton : public engine::Component, public engine::IPointerDownHandler {
 public:
  void onPointerDown(engine::PointerEventData& eventData) override;
};

}  // namespace pelmora
