// Preview pictures of models: on a Space press, shows each object template of a list in turn under
// a root object and writes what the camera sees as "<path><template name>.png", at the screen size
// taken before the first frame, with alpha. A development aid that scenes can carry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/anim/AnimatorControllerAsset.h"
#include "engine/core/Component.h"
#include "engine/core/Coroutine.h"
#include "engine/core/Ref.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Camera.h"

namespace pelmora {

namespace Ox::Util {

/// Writes preview pictures of models: on a Space press, shows each template of `prefabs` in turn
/// under `root` and writes what `targetCam` sees as a PNG with alpha. A development aid.
class OxScreenShot : public engine::Component {
 public:
  /// The camera that takes the pictures; required (MissingReferenceError when missing).
  engine::Ref<engine::Camera> targetCam;
  /// Output folder used as a plain prefix of the file name: give it with a trailing separator.
  std::string path;
  /// The models to shoot, in order.
  std::vector<engine::Ref<engine::SceneObject>> prefabs;
  /// Parent of each model copy.
  engine::Ref<engine::SceneObject> root;
  /// Carried for the scene; nothing here reads it.
  engine::Ref<engine::AnimatorControllerAsset> animController;

  /// Renders targetCam and writes path + modelName + ".png" (creating the folder `path` first),
  /// then logs "gen(<count>) => <file>". Throws engine::Error naming the file when it cannot be
  /// written; the camera draws to the screen again afterwards either way.
  void GenScreenShot(const std::string& modelName);

  void onStart() override;
  void onUpdate() override;

 private:
  engine::Coroutine DoShot();

  /// Pictures written so far by every instance together.
  static thread_local int32_t genCount;  // per thread, like the world taking the pictures

  int32_t resWidth = 0;
  int32_t resHeight = 0;
};

}  // namespace Ox::Util

}  // namespace pelmora
