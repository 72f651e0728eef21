// The touch-to-start area: a pointer going down on its rectangle starts the run.
#pragma once

#include "engine/core/Component.h"
#include "engine/ui/EventData.h"

class UITouchToStart : public engine::Component, public engine::IPointerDownHandler {
 public:
  void onPointerDown(engine::PointerEventData& eventData) override;
};
