// Off-screen camera pictures and PNG files for the screenshot components.
#include "device/CameraCapture.h"

#include <vector>

#include "engine/base/Errors.h"
#include "engine/core/World.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/RenderTexture.h"

namespace pelmora {

namespace Ox::Util {

std::unique_ptr<engine::Texture> renderCameraPicture(engine::Camera& camera, int width, int height,
                                                     engine::TextureFormat format) {
  engine::RenderSystem& rs = camera.world().system<engine::RenderSystem>();
  engine::Renderer* renderer = rs.renderer();
  if (!renderer) throw engine::Error("Taking a picture needs a renderer; none is attached to this world.");

  engine::RenderTexture target(width, height, 24);
  auto picture = std::make_unique<engine::Texture>(width, height, format, false);

  // The target dies with this call: the renderer must not be left pointing at it.
  engine::RenderTexture* previousTarget = renderer->renderTarget();
  engine::PixelRect previousViewport = renderer->viewport();
  struct Restore {
    engine::Camera& camera;
    engine::Renderer& renderer;
    engine::RenderTexture* target;
    engine::PixelRect viewport;
    ~Restore() {
      camera.targetTexture = nullptr;
      renderer.setRenderTarget(target);
      renderer.setViewport(viewport);
    }
  } restore{camera, *renderer, previousTarget, previousViewport};

  camera.targetTexture = target;
  camera.render();
  rs.readPixels(&target, {0, 0, width, height}, *picture, 0, 0);
  picture->apply();
  return picture;
}

void writePng(const engine::Texture& picture, const std::string& file) {
  const std::vector<std::uint8_t> png = picture.encodeToPNG();
  // Through a temporary file: a full disk leaves the old picture (or none), never half of one.
  const std::string reason = engine::writeFileAtomically(file, png);
  if (!reason.empty()) throw engine::Error("Cannot write the picture to '" + file + "': " + reason);
}

}  // namespace Ox::Util

}  // namespace pelmora
