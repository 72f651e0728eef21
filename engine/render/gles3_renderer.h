// OpenGL ES 3.0 implementation of Renderer. Needs a current GLES 3 context when created and
// whenever it is used; the window backend (engine/platform/sdl2_window) makes both.
// The "screen" is the default framebuffer, or, for headless runs, a framebuffer object of the
// screen size owned here — the offscreen driver's own surface cannot be resized.
#pragma once

#include <memory>

#include "engine/render/Renderer.h"

namespace pelmora {

namespace engine {

class Gles3Renderer final : public Renderer {
 public:
  /// Throws engine::Error when the context is not OpenGL ES 3, and ArgumentError when an
  /// offscreen screen is larger than the GPU can render into. The built-in shaders compile
  /// meanwhile: one that failed is an engine::Error of the first draw that needs it.
  Gles3Renderer(bool screenIsOffscreen, int screenWidth, int screenHeight);
  ~Gles3Renderer() override;
  Gles3Renderer(const Gles3Renderer&) = delete;
  Gles3Renderer& operator=(const Gles3Renderer&) = delete;

  /// The window backend reports the drawable size here; takes effect for the next target set.
  void setScreenSize(int width, int height);
  /// "OpenGL ES 3.2 Mesa ..." and the like, for the start-up log.
  const char* versionString() const;
  const char* rendererString() const;

  void beginFrame() override;
  void endFrame() override;
  int drawCallCount() const override;
  int maxTargetSize() const override;
  int screenWidth() const override;
  int screenHeight() const override;
  void setRenderTarget(RenderTexture* target) override;
  RenderTexture* renderTarget() const override;
  int targetWidth() const override;
  int targetHeight() const override;
  void setViewport(PixelRect rect) override;
  PixelRect viewport() const override;
  void clear(ClearFlags flags, Color color, float depth) override;
  void draw(const Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model,
            const Matrix4x4& view, const Matrix4x4& projection, const DirectionalLight& light) override;
  void flush() override;
  void readPixels(const RenderTexture* from, PixelRect source, Texture& into, int destX, int destY) override;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace engine

}  // namespace pelmora
