// High-resolution capture, its file names and its registration for scene files.
#include "device/OxScreenCapture.h"

#include <ctime>
#include <memory>

#include "device/CameraCapture.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/Application.h"
#include "engine/render/Texture.h"

namespace pelmora {

// Names resolve to one second, so a second picture of the same size within that second gets the
// same name and replaces the first. The stamp takes 19 characters plus the terminator, well within
// the buffer.
std::string OxScreenCapture::ScreenShotName(int width, int height) {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H-%M-%S", &local);
  return engine::Application::dataPath() + "/screen_" + std::to_string(width) + "x" + std::to_string(height) +
         "_" + stamp + ".png";
}

void OxScreenCapture::TakeHiResShot() { takeHiResShot = true; }

// Looked up once. A missing camera raises nothing here; onLateUpdate reports it when a picture is
// asked for.
void OxScreenCapture::onStart() { targetCam = sceneObject().getComponent<engine::Camera>(); }

void OxScreenCapture::onLateUpdate() {
  // The key press and TakeHiResShot() share one flag, so both in the same frame still give one
  // picture.
  takeHiResShot = takeHiResShot || world().input().getKeyDown("k");
  if (!takeHiResShot) return;
  // Cleared up front: a failed request is reported by the error below, not retried every frame.
  takeHiResShot = false;
  if (!targetCam)
    throw engine::MissingReferenceError("OxScreenCapture on '" + objectName() +
                                        "' has no camera on its object.");
  std::unique_ptr<engine::Texture> picture =
      Ox::Util::renderCameraPicture(*targetCam, resWidth, resHeight, engine::TextureFormat::RGB24);
  std::string file = ScreenShotName(resWidth, resHeight);
  Ox::Util::writePng(*picture, file);
  engine::log::info("Took screenshot to: " + file);
}

// The quoted names are what scene files refer to, so renaming one breaks scenes that use it. The
// pending request and the camera reference are not registered.
PELMORA_COMPONENT(OxScreenCapture, "OxScreenCapture") {
  t.field("resWidth", &OxScreenCapture::resWidth);
  t.field("resHeight", &OxScreenCapture::resHeight);
  t.method("TakeHiResShot", &OxScreenCapture::TakeHiResShot);
}

}  // namespace pelmora
