// The model picture sequence and its registration for scene files.
#include "device/OxScreenShot.h"

#include <filesystem>
#include <string>

#include "device/CameraCapture.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace Ox::Util {

thread_local int32_t OxScreenShot::genCount = 0;

// The picture size is fixed here; a later change of the screen size does not alter it.
void OxScreenShot::onStart() {
  auto& rs = world().system<engine::RenderSystem>();
  resWidth = rs.screenWidth();
  resHeight = rs.screenHeight();
}

void OxScreenShot::onUpdate() {
  if (!world().input().getKeyDown(engine::KeyCode::Space)) return;
  // A new press starts over; the copy the abandoned run was showing stays where it is.
  stopAllCoroutines();
  startCoroutine(DoShot());
}

// Handles one template per round: remove the previous copy, wait for the end of the frame, create
// the next copy, wait again, then take the picture. An exception ends the sequence at that
// template.
engine::Coroutine OxScreenShot::DoShot() {
  engine::Ref<engine::SceneObject> current;
  // By index: the list may be edited while the sequence waits.
  for (std::size_t i = 0; i < prefabs.size(); ++i) {
    if (current) world().destroy(*current);
    co_await engine::waitEndOfFrame();
    // The loop condition was tested before the wait, and the list may have become shorter since.
    if (i >= prefabs.size()) break;
    engine::SceneObject* templ = prefabs[i].get();
    if (!templ)
      throw engine::MissingReferenceError("OxScreenShot: prefabs[" + std::to_string(i) + "] is missing.");
    if (!root) throw engine::MissingReferenceError("OxScreenShot: root is missing.");
    // Copied before the second wait, so the picture is named after the template even if the list
    // changes meanwhile.
    std::string name = templ->name();
    current = world().instantiate(*templ, &root->transform());
    co_await engine::waitSeconds(0.1f);
    GenScreenShot(name);
  }
  // Each round removes only the copy of the round before, so the last one is removed here, also
  // after the early break.
  if (current) world().destroy(*current);
}

void OxScreenShot::GenScreenShot(const std::string& modelName) {
  // An empty path needs no folder; the file name is then relative to the working directory. A
  // folder that already exists is not an error.
  if (!path.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) throw engine::Error("Cannot create the picture folder '" + path + "': " + ec.message());
  }
  // Plain concatenation: "shots/" and "fish" give "shots/fish.png", but "shots" gives
  // "shotsfish.png" beside the folder.
  std::string file = path + modelName + ".png";
  if (!targetCam) throw engine::MissingReferenceError("OxScreenShot: targetCam is missing.");
  std::unique_ptr<engine::Texture> picture =
      renderCameraPicture(*targetCam, resWidth, resHeight, engine::TextureFormat::RGBA32);
  writePng(*picture, file);
  // Logs the count before raising it, so numbering starts at 0, and a picture that fails to render
  // or write uses up no number.
  engine::log::info("gen(" + std::to_string(genCount) + ") => " + file);
  ++genCount;
}

}  // namespace Ox::Util

PELMORA_COMPONENT(Ox::Util::OxScreenShot, "OxScreenShot") {
  t.field("targetCam", &Ox::Util::OxScreenShot::targetCam);
  t.field("path", &Ox::Util::OxScreenShot::path);
  t.field("prefabs", &Ox::Util::OxScreenShot::prefabs);
  t.field("root", &Ox::Util::OxScreenShot::root);
  t.field("animController", &Ox::Util::OxScreenShot::animController);
}

}  // namespace pelmora
