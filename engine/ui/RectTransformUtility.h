// Conversions between screen points and UI rectangles. With a camera the screen point's ray is
// met with the rectangle's plane; without one (screen-overlay canvases) the screen point is
// taken straight onto the plane.
#pragma once

#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "engine/ui/CameraView.h"
#include "engine/ui/RectTransform.h"

namespace pelmora {

namespace engine {

namespace RectTransformUtility {

/// The world point on `rect`'s plane under `screen`; false (and `world` unchanged) when the
/// camera's ray runs parallel to the plane or the plane lies behind the camera.
bool screenPointToWorldPointInRectangle(const RectTransform& rect, Vector2 screen, const CameraView* cam,
                                        Vector3& world);
/// The same point in `rect`'s local space; on failure `local` becomes (0, 0) and the result is false.
bool screenPointToLocalPointInRectangle(const RectTransform& rect, Vector2 screen, const CameraView* cam,
                                        Vector2& local);
bool rectangleContainsScreenPoint(const RectTransform& rect, Vector2 screen, const CameraView* cam);
/// Screen pixels of a world point: through the camera, or x and y as they are without one.
Vector2 worldToScreenPoint(const CameraView* cam, Vector3 world);

}  // namespace RectTransformUtility
}  // namespace engine

}  // namespace pelmora
