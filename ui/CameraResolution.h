// Keeps the picture of the camera on this object at the 9:16 portrait aspect: its viewport shrinks
// to the largest centred 9:16 rectangle of the screen, and before the camera culls the whole
// screen is cleared to black, so the bars around that rectangle are black. A second camera drawn
// over the first (the UI camera) takes the same rectangle with `clearBars` off, so what it draws,
// a screen-space canvas included, lies inside the visible view on every screen shape.
#pragma once

#include <cstdint>

#include "engine/core/Component.h"

namespace pelmora {

/// Keeps the camera on its object at the 9:16 portrait aspect, with black bars around the picture
/// on screens of other shapes.
class CameraResolution : public engine::Component {
 public:
  /// The aspect kept: 9:16, width over height.
  static constexpr float kReferenceAspect = 0.5625f;

  /// Clear the whole screen to black before this camera culls. Off for a camera drawn over
  /// another one, which would otherwise wipe the first camera's picture.
  bool clearBars = true;

  /// Sets the viewport of this object's camera when the screen size changed since the last time:
  /// bars above and below on screens narrower than 9:16, left and right on wider ones. Throws
  /// MissingReferenceError when the object has no camera (once per screen size).
  void RescaleCamera();

  void onStart() override { RescaleCamera(); }
  void onUpdate() override { RescaleCamera(); }
  /// Clears the whole screen, bars included, to black through the scene's main camera (or the
  /// camera being drawn when the scene has none), then gives that camera its rectangle back.
  void onPreCull(engine::Camera& camera) override;

 private:
  int32_t ScreenSizeX = 0;
  int32_t ScreenSizeY = 0;
};

}  // namespace pelmora
