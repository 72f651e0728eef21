// Render target size checks; the framebuffer itself is made by the renderer on first use.
#include "engine/render/RenderTexture.h"

#include <string>

#include "engine/base/Errors.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace engine {

RenderTexture::RenderTexture(int width, int height, int depthBits)
    : width_(width), height_(height), depthBits_(depthBits <= 0 ? 0 : (depthBits <= 16 ? 16 : 24)) {
  if (width < 1 || height < 1 || width > Texture::kMaxSize || height > Texture::kMaxSize) {
    throw ArgumentOutOfRangeError("RenderTexture size " + std::to_string(width) + "x" +
                                  std::to_string(height) + " is outside 1.." +
                                  std::to_string(Texture::kMaxSize));
  }
}

}  // namespace engine

}  // namespace pelmora
