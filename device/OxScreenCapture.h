// High-resolution pictures of a camera at a fixed size, independent of the screen: on a K press or
// a TakeHiResShot() call, the camera on the same object is drawn off-screen and written as an RGB
// PNG named after the size and the local date and time, in the application's data folder.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

namespace pelmora {

/// Takes high-resolution PNG pictures of the camera on its object at a fixed size, whatever the
/// screen, on a K press or a TakeHiResShot() call.
class OxScreenCapture : public engine::Component {
 public:
  /// Picture width in pixels.
  int32_t resWidth = 2550;
  /// Picture height in pixels.
  int32_t resHeight = 3300;

  /// "<data folder>/screen_<width>x<height>_<yyyy-MM-dd_HH-mm-ss>.png", local time.
  static std::string ScreenShotName(int width, int height);

  /// Asks for a picture; it is taken in this frame's late step, or the next one's. Several
  /// requests before that step give one picture.
  void TakeHiResShot();

  void onStart() override;
  /// The capture step: takes the picture when one was asked for or K went down in this frame, and
  /// logs "Took screenshot to: <file>". A request that fails (no camera on this object, a size the
  /// engine cannot make, a file that cannot be written) is dropped and its error raised, so it is
  /// reported once instead of on every later frame.
  void onLateUpdate() override;

 private:
  bool takeHiResShot = false;
  engine::Ref<engine::Camera> targetCam;
};

}  // namespace pelmora
