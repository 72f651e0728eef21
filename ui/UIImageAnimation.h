// A flipbook: shows the sprites of a list on an image one after another, animSpeed seconds
// each, looping forever from the first sprite (shown before the first frame).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace pelmora {

/// A flipbook: shows the sprites of a list on an image one after another, looping forever.
class UIImageAnimation : public engine::Component {
 public:
  /// The image whose sprite changes; needed once `sprites` has any (MissingReferenceError otherwise).
  engine::Ref<engine::Image> image;
  /// The frames, in order; with none, the image keeps its sprite.
  std::vector<engine::Ref<engine::Sprite>> sprites;
  /// Seconds per frame (0.1 gives ten frames per second).
  float animSpeed = 0.1f;

  void onStart() override;
  void onUpdate() override;

  /// The sprite index on show.
  int32_t currentFrame() const;

 private:
  float elapsed = 0;
  int32_t animIndex = 0;
};

}  // namespace pelmora
