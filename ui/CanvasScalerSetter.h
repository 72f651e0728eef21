// Switches the canvas scaler on the same object between matching the reference layout's width
// and its height by the screen's aspect: screens wider than 9:16 match height (1), 9:16 and
// narrower match width (0). Works only when the screen size changed since the last time.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/Canvas.h"

namespace pelmora {

/// Makes the canvas scaler on its object match the reference layout's width on 9:16 and narrower
/// screens and its height on wider ones, so the layout always fits.
class CanvasScalerSetter : public engine::Component {
 public:
  /// The dividing aspect: 9:16, width over height.
  static constexpr float kReferenceAspect = 0.5625f;

  /// The cached scaler of this object, looked up again when missing; empty when there is none.
  engine::Ref<engine::CanvasScaler> canvasScaler();
  /// Sets the scaler's match to width (0) or height (1) when the screen size changed since the last
  /// call; does nothing without a scaler.
  void Setting();

  void onStart() override { Setting(); }
  void onUpdate() override { Setting(); }

 private:
  engine::Ref<engine::CanvasScaler> _canvasScaler;
  int32_t width = 0;
  int32_t height = 0;
};

}  // namespace pelmora
