// The root of a UI: a canvas draws the graphics below it, either as a screen overlay (canvas
// units are screen pixels divided by the scale factor) or in front of a camera. It sorts
// against other canvases by sorting layer, then sorting order, and holds the state of the
// pointer presses that started on it. CanvasScaler sets the scale factor from the screen size.
#pragma once

#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/ui/CameraView.h"
#include "engine/ui/EventData.h"

namespace pelmora {

namespace engine {

class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas final : public Component {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  /// The camera of ScreenSpaceCamera and WorldSpace canvases (missing: drawn as an overlay).
  Ref<Camera> worldCamera;
  /// ScreenSpaceCamera: how far in front of the camera the canvas plane lies.
  float planeDistance = 100;
  /// Nested canvases sort on their own only with this set; a root canvas always does.
  bool overrideSorting = false;
  /// Sorting layer by name (see SortingLayer); unknown names sort as "Default".
  std::string sortingLayerName = "Default";
  int sortingOrder = 0;
  float referencePixelsPerUnit = 100;

  float scaleFactor() const { return scaleFactor_; }
  /// Values at or below zero are ignored (a canvas cannot be scaled away).
  void setScaleFactor(float s);

  RectTransform& rectTransform() const;
  bool isRootCanvas() const;
  /// The outermost enabled canvas above (or this one).
  Canvas& rootCanvas();
  /// The canvas whose sorting this one follows: itself when root or overriding, else its parent's.
  Canvas& sortingCanvas();
  /// The draw-order value of the sorting layer (0 for unknown names).
  int sortingLayerValue() const;

  /// The camera view used for raycasts and placement; empty for overlay (and for a camera
  /// canvas without a usable camera, which then behaves as an overlay).
  std::optional<CameraView> eventCamera() const;
  /// Size of the area the canvas covers, in pixels (the screen, or its camera's rectangle).
  Vector2 pixelSize() const;

  /// Lays the root canvas's rectangle over the screen or in front of its camera. The UI system
  /// does this each frame before layout; call it after changing the screen or the scale.
  void updateGeometry();

  /// Pointer presses that started on this canvas: which handler was pressed, by pointer id.
  struct PointerState {
    PointerEventData data;
    bool pressed = false;
  };
  PointerState& pointerState(int pointerId);
  void releasePointerState(int pointerId);
  bool holdsPress(int pointerId) const;

  void onEnable() override;
  void onDisable() override;

 private:
  float scaleFactor_ = 1;
  std::vector<std::pair<int, PointerState>> pointers_;
};

/// Sets the canvas's scale factor from the screen size (for root canvases).
class CanvasScaler final : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  /// ConstantPixelSize: the factor used as is.
  float scaleFactor = 1;
  /// ScaleWithScreenSize: the resolution the layout was made for.
  Vector2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  /// 0 scales by the width, 1 by the height, in between blends (logarithmically).
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  /// ConstantPhysicalSize: assumed screen density.
  float fallbackScreenDPI = 96;
  float defaultSpriteDPI = 96;

  /// The factor for a screen (or camera area) of `size` pixels.
  float scaleFor(Vector2 size) const;
  /// Writes the factor into the canvas on the same object.
  void applyScale();

  void onEnable() override { applyScale(); }
};

}  // namespace engine

}  // namespace pelmora
