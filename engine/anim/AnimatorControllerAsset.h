// An animation controller as an engine asset, so scene files can name one by path
// ({"asset": "Anim/Swimmer"}) and every Animator using that path shares one parsed controller.
// Loaded from "<path>.json" (format in AnimatorController.h); clips given by path are read from
// "<clip path>.json" under the same asset root. Cached per path by the world's Assets.
#pragma once

#include <memory>
#include <string>

#include "engine/anim/AnimatorController.h"
#include "engine/core/Object.h"

namespace pelmora {

namespace engine {

class AnimatorControllerAsset final : public Object {
 public:
  explicit AnimatorControllerAsset(std::shared_ptr<const AnimatorController> controller)
      : controller_(std::move(controller)) {}

  /// Reads a controller file; `file` names it in errors ("Anim/Swimmer.json at /states/0: ...").
  /// A clip path that has no file, or a bad clip file, is an AssetError naming both.
  static std::unique_ptr<AnimatorControllerAsset> parse(const std::string& text, const std::string& file);

  const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

 private:
  std::shared_ptr<const AnimatorController> controller_;
};

}  // namespace engine

}  // namespace pelmora
