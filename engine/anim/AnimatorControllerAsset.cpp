/*
 * Turns controller JSON into an engine asset and registers that conversion with Assets, so asset
 * loads reach parse(). While the controller is parsed, each clip path it names is read back
 * through Assets, and the result is held as a shared const object.
 */
#include "engine/anim/AnimatorControllerAsset.h"

#include "engine/base/Errors.h"
#include "engine/core/Assets.h"

namespace pelmora {

namespace engine {

std::unique_ptr<AnimatorControllerAsset> AnimatorControllerAsset::parse(const std::string& text,
                                                                        const std::string& file) {
  auto readClip = [](std::string_view path) {
    std::optional<std::string> clip = Assets::readText(path, {".json"});
    if (!clip) throw AssetError("animation clip \"" + std::string(path) + "\" not found");
    // The move is needed because *clip is not a plain local name, so returning it would copy the
    // text.
    return std::move(*clip);
  };
  return std::make_unique<AnimatorControllerAsset>(
      std::make_shared<const AnimatorController>(AnimatorController::parse(text, file, readClip)));
}

namespace {

// The constant exists for its initializer, which registers the loader during static
// initialization.
const bool kLoaderRegistered = [] {
  Assets::registerLoader(
      typeid(AnimatorControllerAsset), {".json"},
      [](const std::string& text, const std::string& file, World&) -> std::unique_ptr<Object> {
        return AnimatorControllerAsset::parse(text, file);
      });
  return true;
}();

}  // namespace

}  // namespace engine

}  // namespace pelmora
