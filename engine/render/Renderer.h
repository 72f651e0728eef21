// The drawing interface game and engine code use; the GLES3 backend implements it. No SDL or GL
// type appears here. Coordinates: pixel rectangles have their origin at the bottom-left of the
// target; view matrices map the engine's left-handed world (camera looking along +z) into the
// GL-style view space that Matrix4x4::perspective / ortho expect (see makeViewMatrix).
#pragma once

#include <cstdint>

#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Quaternion.h"
#include "engine/math/Vector3.h"

namespace pelmora {

namespace engine {

class Material;
class Mesh;
class RenderTexture;
class Texture;

/// A rectangle of whole pixels, origin at the bottom-left.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  constexpr bool operator==(const PixelRect&) const = default;
};

/// The one directional light of a draw, and the ambient term. Lit shaders compute
///   albedo * (ambient + color * intensity * max(0, dot(normal, -direction)))
/// with `direction` the way the light travels (a light pointing down has direction (0, -1, 0)).
struct DirectionalLight {
  Vector3 direction{0, -1, 0};
  Color color = Color::white();
  float intensity = 0;  // 0: no light, only ambient
  Color ambient{0.2f, 0.2f, 0.2f, 1};
};

/// Throws ArgumentError naming both sizes when a `what` ("Render target", "Screen") of
/// width x height exceeds `maxSide` pixels on either side.
void checkTargetSize(const char* what, int width, int height, int maxSide);

/// World-to-view matrix of a camera at `position` with `rotation`, looking along its local +z.
Matrix4x4 makeViewMatrix(Vector3 position, Quaternion rotation);

struct ClearFlags {
  bool color = true;
  bool depth = true;
};

class Renderer {
 public:
  virtual ~Renderer() = default;

  /// Starts a frame: resets the draw-call counter. The window backend calls it.
  virtual void beginFrame() = 0;
  /// Finishes the transparent pass of what was drawn and makes the frame complete.
  virtual void endFrame() = 0;
  /// Draw calls issued since beginFrame().
  virtual int drawCallCount() const = 0;

  /// Largest width and height this GPU can render into (the least of its texture, renderbuffer
  /// and viewport limits). Screens and render targets beyond it are refused with a clear error
  /// rather than made incomplete.
  virtual int maxTargetSize() const = 0;

  /// Size of the screen (the window's drawable area) in pixels.
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;

  /// Where draws and clears go: a render texture, or null for the screen. Changing the target
  /// first finishes the transparent pass of the previous one.
  virtual void setRenderTarget(RenderTexture* target) = 0;
  virtual RenderTexture* renderTarget() const = 0;
  /// Width and height of the current target.
  virtual int targetWidth() const = 0;
  virtual int targetHeight() const = 0;

  /// Pixel rectangle of the current target that draws and clears cover (clipped to the target).
  /// Setting the target resets it to the whole target.
  virtual void setViewport(PixelRect rect) = 0;
  virtual PixelRect viewport() const = 0;

  /// Clears only the viewport rectangle (so black bars can be cleared around a camera's area).
  virtual void clear(ClearFlags flags, Color color, float depth = 1.0f) = 0;

  /// Draws one sub-mesh. Draws are queued and made when the pass ends (flush(), a clear, a
  /// target or viewport change, a read, endFrame): the opaque ones first, grouped by shader and
  /// texture, then the transparent ones back to front. Overlays draw at once, in call order,
  /// over the opaque draws before them. The mesh and material's texture must outlive the pass.
  /// Throws ArgumentOutOfRangeError for a sub-mesh the mesh does not have and ArgumentError for
  /// a mesh whose attribute arrays do not match its vertex count.
  virtual void draw(const Mesh& mesh, int subMesh, const Material& material, const Matrix4x4& model,
                    const Matrix4x4& view, const Matrix4x4& projection, const DirectionalLight& light) = 0;
  /// Ends the current pass: draws the queued transparent sub-meshes.
  virtual void flush() = 0;

  /// Copies `source` pixels of `from` (null: the screen) into `into` at (destX, destY), after
  /// finishing pending draws. Throws ArgumentOutOfRangeError when the rectangle leaves the source
  /// or does not fit the texture. Alpha is dropped for RGB24 textures.
  virtual void readPixels(const RenderTexture* from, PixelRect source, Texture& into, int destX,
                          int destY) = 0;
};

}  // namespace engine

}  // namespace pelmora
