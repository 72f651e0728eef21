// A camera component: how its object sees the world (perspective or orthographic), which part
// of the screen or which render target it draws into, how it clears, which layers it draws,
// and conversions between world, viewport and screen points. The engine's camera looks along
// its object's +z with +y up; screen pixels have their origin at the bottom-left.
#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Color.h"
#include "engine/math/Matrix4x4.h"
#include "engine/math/Ray.h"
#include "engine/math/Rect.h"
#include "engine/math/Vector3.h"
#include "engine/render/Renderer.h"

namespace pelmora {

namespace engine {

class RenderTexture;
class World;

enum class CameraClearFlags {
  Skybox = 1,      // no sky is drawn: same as SolidColor
  SolidColor = 2,  // colour and depth
  Depth = 3,       // depth only
  Nothing = 4,
};

class Camera final : public Component {
 public:
  /// Vertical field of view in degrees (perspective).
  float fieldOfView = 60;
  bool orthographic = false;
  /// Half the view height in world units (orthographic).
  float orthographicSize = 5;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000;
  /// Cameras are drawn lowest depth first; a later one draws over an earlier one.
  float depth = 0;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Color backgroundColor{0.192157f, 0.301961f, 0.470588f, 0};
  /// Bit i set: objects on layer i are drawn.
  int cullingMask = -1;
  /// Where the camera draws; missing means the screen.
  Ref<RenderTexture> targetTexture;

  /// Viewport in fractions of the target, (0, 0, 1, 1) = all of it. Setting it while this camera
  /// is being drawn moves the renderer's viewport at once.
  Rect rect() const { return rect_; }
  void setRect(Rect r);
  /// rect() in pixels of the target (screen or render texture).
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  /// Width over height of the pixel rectangle.
  float aspect() const;

  /// World to GL-style view space (the camera's +z becomes -z); scale of the object is ignored.
  Matrix4x4 worldToCameraMatrix() const;
  Matrix4x4 projectionMatrix() const;

  /// x and y in pixels of the target, z = distance in front of the camera in world units.
  Vector3 worldToScreenPoint(Vector3 world) const;
  /// x and y in 0..1 across the camera's rectangle, z = distance in front of the camera.
  Vector3 worldToViewportPoint(Vector3 world) const;
  /// z is the distance in front of the camera at which the point is placed.
  Vector3 viewportToWorldPoint(Vector3 viewport) const;
  Vector3 screenToWorldPoint(Vector3 screen) const;
  Vector3 screenToViewportPoint(Vector3 screen) const;
  Vector3 viewportToScreenPoint(Vector3 viewport) const;
  /// From the near plane through the point; along the view direction for orthographic cameras.
  Ray viewportPointToRay(Vector3 viewport) const;
  Ray screenPointToRay(Vector3 screen) const;

  /// Draws this camera now, once, into its target (also when the camera is disabled).
  void render();

  /// The scene's main camera: the first enabled camera (in the order cameras were enabled) whose
  /// scene object is active and tagged "MainCamera"; null when there is none.
  static Camera* main(World& world);
  /// main() of the current world; null when there is no world.
  static Camera* main();

  void onEnable() override;
  void onDisable() override;

 private:
  int targetWidth() const;
  int targetHeight() const;

  Rect rect_{0, 0, 1, 1};
};

}  // namespace engine

}  // namespace pelmora
