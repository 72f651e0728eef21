// Switches the canvas scaler on the same object between matching the reference layout's width
// and its height by the screen's aspect: screens wider than 9:16 match height (1), 9:16 and
// narrower match width (0). Works only when the screen size changed since the last time.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

class CanvasScalerSetter : public engine::Component {
 public:
  static constexpr float kReferenceAspect = 0.5625f;  // 9:16, width over height

  /// The cached scaler of this object, looked up again when missing; empty when there is none.
  engine::Ref<engine::CanvasScaler> canvasScaler();
  void Setting();

  void onStart() override { Setting(); }
  void onUpdate() override { Setting(); }

 private:
  engine::Ref<engine::CanvasScaler> _canvasScaler;
  int32_t width = 0;
  int32_t height = 0;
};
