// OxUIUtil's screen-space operations: scrolling a scroll view to an item, and carrying world
// positions onto the UI canvas.
#include <cmath>

#include "engine/core/SceneObject.h"
#include "engine/math/Mathf.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTransformUtility.h"
#include "engine/ui/ScrollRect.h"
#include "ui/OxUIUtil.h"

namespace pelmora {

using namespace engine;

// Works out both axes from sizes in local units, then writes just the one asked for. Example for
// the vertical axis: view height 200 (h.y 100), content height 500, item height 40 at local y
// -210. Then p.y is -200, fy is 1 - 200/400 = 0.5, ry is 0.2 and vpos is 0.6.
void OxUIUtil::ScrollCenter(ScrollRect& scrollRect, SceneObject& content, Ref<SceneObject> selectItem,
                            bool isVertical) {
  SceneObject* item = selectItem.get();
  if (!item) return;
  RectTransform& itemRect = RectTransform::require(*item);
  RectTransform& contentRect = RectTransform::require(content);
  RectTransform& viewRect = RectTransform::require(scrollRect.sceneObject());
  Vector2 h = viewRect.rect().size() * 0.5f;
  Vector2 c = contentRect.rect().size();
  Vector2 s = itemRect.rect().size();
  itemRect.anchoredPosition();  // brings the item's placement up to date
  // Going through world space lets the item sit at any depth below the content.
  Vector3 l = content.transform().inverseTransformPoint(item->transform().position());
  Vector3 p = l + Vector3{s.x, s.y, 0} * 0.25f;
  float fx = clamp01(p.x / (c.x - h.x));
  // Local y falls from the content's top downwards, hence the negated divisor; the subtraction
  // from 1 makes the top 1 and the bottom 0.
  float fy = 1 - clamp01(p.y / -(c.y - h.y));
  float rx = h.x / c.x;
  float ry = h.y / c.y;
  // The vertical formula mirrored, because x grows from the left: fx 0.5 with rx 0.2 gives 0.4.
  float hpos = clamp01(fx - (1 - fx) * rx);
  float vpos = clamp01(fy + fy * ry);
  // A degenerate layout (content as small as half the view) divides by zero: leave it be.
  if (isVertical) {
    if (std::isfinite(vpos)) scrollRect.setVerticalNormalizedPosition(vpos);
  } else {
    if (std::isfinite(hpos)) scrollRect.setHorizontalNormalizedPosition(hpos);
  }
}

// The point passes from world to main camera screen, to the canvas's local plane, and back to
// world.
Vector3 OxUIUtil::WorldToUISpace(const CameraView& mainCam, const CameraView* uiCam, Canvas& canvas,
                                 Vector3 worldPos) {
  Vector3 screen = mainCam.worldToScreenPoint(worldPos);
  RectTransform& rt = canvas.rectTransform();
  Vector2 local;
  // A miss leaves (0, 0): the canvas origin.
  RectTransformUtility::screenPointToLocalPointInRectangle(rt, {screen.x, screen.y}, uiCam, local);
  return canvas.transform().transformPoint({local.x, local.y, 0});
}

Vector3 OxUIUtil::WorldToUISpace(const Camera& mainCam, Ref<Camera> uiCam, Canvas& canvas, Vector3 worldPos) {
  auto main = cameraViewOf(&mainCam);
  // A main camera without a view gives the same result as a missed plane.
  if (!main) return canvas.transform().transformPoint(Vector3::zero());
  auto ui = cameraViewOf(uiCam.get());
  // The pointer refers to the local `ui`, so it is valid just for this call.
  return WorldToUISpace(*main, ui ? &*ui : nullptr, canvas, worldPos);
}

Vector2 OxUIUtil::GetAnchoredPositionFromWorldPosition(const CameraView& _camera, Canvas& _canvas,
                                                       Vector3 _worldPostion) {
  Vector3 vp = _camera.worldToViewportPoint(_worldPostion);
  // A viewport point (0.5, 0.25) at scale factor 2 gives (0.25, 0.125).
  float s = _canvas.scaleFactor();
  return {vp.x / s, vp.y / s};
}

Vector2 OxUIUtil::GetAnchoredPositionFromWorldPosition(const Camera& _camera, Canvas& _canvas,
                                                       Vector3 _worldPostion) {
  // Asks the camera directly instead of using cameraViewOf, so there is no empty view to handle;
  // keep the arithmetic equal to the overload above.
  Vector3 vp = _camera.worldToViewportPoint(_worldPostion);
  float s = _canvas.scaleFactor();
  return {vp.x / s, vp.y / s};
}

}  // namespace pelmora
