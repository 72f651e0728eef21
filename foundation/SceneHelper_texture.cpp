// SceneHelper's texture operation: re-sampling a picture to a new size.
#include <memory>

#include "engine/render/Texture.h"
#include "foundation/SceneHelper.h"

namespace pelmora {

// Builds the new picture row by row, asking the source for a filtered colour at each target
// pixel's fraction of the width and height, and uploads nothing until the last pixel is set.
std::unique_ptr<engine::Texture> SceneHelper::ScaleTexture(engine::Ref<engine::Texture> source,
                                                           int targetWidth, int targetHeight,
                                                           engine::TextureFormat fmt) {
  const engine::Texture& from = required(source, "ScaleTexture", "source");
  auto result = std::make_unique<engine::Texture>(targetWidth, targetHeight, fmt, false);
  const auto w = static_cast<float>(targetWidth), h = static_cast<float>(targetHeight);
  // At a target width of 4 the columns sample at 0, 0.25, 0.5 and 0.75, so 1 is never reached.
  for (int y = 0; y < targetHeight; ++y)
    for (int x = 0; x < targetWidth; ++x)
      result->setPixel(x, y, from.getPixelBilinear(static_cast<float>(x) / w, static_cast<float>(y) / h));
  result->apply();
  return result;
}

}  // namespace pelmora
