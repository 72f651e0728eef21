// The world's rendering service: knows the enabled cameras, mesh renderers and lights, and each
// frame draws every camera in depth order through the Renderer the window provides. Without a
// renderer (logic-only tests) cameras still run their pre-cull hooks; nothing is drawn.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "engine/core/GappedList.h"
#include "engine/core/System.h"
#include "engine/math/Color.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/Renderer.h"

namespace pelmora {

namespace engine {

class Camera;
class Light;
class Mesh;
class Texture;
class RenderTexture;

class RenderSystem final : public System {
 public:
  RenderSystem();
  ~RenderSystem() override;

  /// The window's renderer (not owned); null detaches. The app sets it once after making the
  /// window and brackets each world step with the window's beginFrame() / endFrame().
  void setRenderer(Renderer* renderer) { renderer_ = renderer; }
  Renderer* renderer() const { return renderer_; }

  /// Screen size in pixels: the renderer's, or the one set here when there is no renderer
  /// (540 x 960 by default).
  int screenWidth() const;
  int screenHeight() const;
  void setScreenSize(int width, int height);

  /// Ambient term of every lit draw (the scene's ambient light).
  Color ambientLight{0.2f, 0.2f, 0.2f, 1};

  /// Draws every enabled camera, lowest depth first (equal depths in the order they were
  /// enabled): pre-cull hooks of the camera's object, clear, opaque then transparent draws.
  void onRender(World& world) override;
  /// Draws one camera now (Camera::render()).
  void render(Camera& camera);
  /// The camera being drawn, during its pre-cull hooks and draws; null otherwise.
  Camera* currentCamera() const { return current_; }

  /// Clears the current target's current viewport at once (a no-op without a renderer): during
  /// a camera's pre-cull hooks that is the camera's own rectangle, so changing that camera's rect
  /// first lets a hook clear the whole screen, black bars included.
  void clear(bool clearDepth, bool clearColor, Color color, float depth = 1.0f);

  /// Copies pixels of a render target (null: the screen) into a texture. Throws engine::Error
  /// when there is no renderer; see Renderer::readPixels for the other errors.
  void readPixels(const RenderTexture* from, PixelRect source, Texture& into, int destX, int destY);

  /// The built-in mesh of a primitive shape, made once per world and shared by every filter.
  Mesh& primitiveMesh(PrimitiveType type);

  /// The light the lit shaders use: the first enabled directional light, or ambient only.
  DirectionalLight currentLight() const;

  // Registration by the components themselves (onEnable / onDisable).
  void add(Camera& c);
  void remove(Camera& c);
  void add(MeshRenderer& r);
  void remove(MeshRenderer& r);
  void add(Light& l);
  void remove(Light& l);
  /// Enabled cameras in the order they were enabled.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  /// Enabled mesh renderers in the order they were enabled.
  const std::vector<MeshRenderer*>& meshRenderers() const;

  /// Viewport rectangle of the camera being drawn changed (Camera::setRect during its hooks).
  void cameraRectChanged(Camera& c);

 private:
  void drawScene(Camera& camera);

  Renderer* renderer_ = nullptr;
  int screenW_ = 540, screenH_ = 960;
  Camera* current_ = nullptr;
  std::vector<Camera*> cameras_;
  // Gaps renderers leave are closed before the list is next read.
  mutable GappedList<MeshRenderer, &MeshRenderer::renderIndex_> renderers_;
  std::vector<Light*> lights_;
  std::vector<Camera*> frameCameras_;  // reused each frame
  std::array<std::unique_ptr<Mesh>, 6> primitives_;
};

}  // namespace engine

}  // namespace pelmora
