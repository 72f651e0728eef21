#include "ui/UIImageAnimation.h"

#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace pelmora {

using namespace engine;

int32_t UIImageAnimation::currentFrame() const {
  return sprites.empty() ? 0 : animIndex % static_cast<int32_t>(sprites.size());
}

void UIImageAnimation::onStart() {
  // An empty list has nothing to show: the image keeps its sprite.
  if (!sprites.empty()) image->sprite = sprites[0];
  elapsed = 0;
  animIndex = 0;
}

void UIImageAnimation::onUpdate() {
  elapsed += world().time().deltaTime();
  if (elapsed < animSpeed) return;
  elapsed = 0;
  if (animIndex == INT32_MAX) animIndex = currentFrame();  // keeps the sequence instead of overflowing
  ++animIndex;
  if (!sprites.empty()) image->sprite = sprites[static_cast<std::size_t>(currentFrame())];
}

PELMORA_COMPONENT(UIImageAnimation, "UIImageAnimation") {
  t.field("image", &UIImageAnimation::image);
  t.field("sprites", &UIImageAnimation::sprites);
  t.field("animSpeed", &UIImageAnimation::animSpeed);
}

}  // namespace pelmora
