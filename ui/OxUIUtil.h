// Stateless UI helpers: texts for counters and durations, and (in later files) screen-space
// placement. One class of static operations, split over files by topic: OxUIUtil_format.cpp holds
// the text operations, each further topic adds its own OxUIUtil_<topic>.cpp and a section here.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"
#include "tables/NumberCulture.h"

namespace pelmora {

namespace engine {
class Camera;
class Canvas;
class SceneObject;
class ScrollRect;
struct CameraView;
}  // namespace engine

/// Stateless UI helpers: texts for counters and durations, and screen-space placement.
class OxUIUtil {
 public:
  OxUIUtil() = default;

  // ---- Number and time formatting (OxUIUtil_format.cpp) ----------------------------------------

  /// All digits of `val` grouped in threes ("1,234,567" in the invariant culture), at least one
  /// digit, a leading minus sign when negative.
  static std::string CoinFormat(int64_t val,
                                const Table::NumberCulture& culture = Table::NumberCulture::invariant());
  /// The same for a 32-bit count.
  static std::string CoinFormat(int32_t val,
                                const Table::NumberCulture& culture = Table::NumberCulture::invariant());

  /// "hh:mm:ss" of the hours of the day, so it wraps every 24 hours. Each component is at least two
  /// digits and negative counts give negative components ("00:00:-05").
  static std::string DateTimeFormat(int32_t totalSec);
  /// The same for a 64-bit count of seconds.
  static std::string DateTimeFormat(int64_t totalSec);
  /// As DateTimeFormat below one day; from one day on "<days>D-hh:mm:ss".
  static std::string DateTimeDayFormat(int64_t totalSec);
  /// "mm:ss" of the minutes of the hour; whole hours are dropped.
  static std::string DateTimeMinFormat(int64_t totalSec);
  /// "mm:ss" below one hour; from one hour on "h:mm:ss" with the hours not wrapped ("25:00:00").
  static std::string DynamicDateTimeFormat(int64_t totalSec);

  // ---- Screen space (OxUIUtil_screen.cpp) -------------------------------------------------------

  /// Scrolls `scrollRect` on one axis so that `selectItem` (an item inside `content`) comes into
  /// view. Nothing when `selectItem` is missing; the other axis is left as it is.
  static void ScrollCenter(engine::ScrollRect& scrollRect, engine::SceneObject& content,
                           engine::Ref<engine::SceneObject> selectItem, bool isVertical);
  /// The world position on `canvas` that covers the screen point where `mainCam` sees
  /// `worldPos` (through `uiCam`; without one, as for an overlay canvas, straight onto the
  /// canvas plane). When the point cannot be brought onto the plane: the canvas origin.
  static engine::Vector3 WorldToUISpace(const engine::Camera& mainCam, engine::Ref<engine::Camera> uiCam,
                                        engine::Canvas& canvas, engine::Vector3 worldPos);
  /// The same from camera views (a null `uiCam` for an overlay canvas), for callers without cameras.
  static engine::Vector3 WorldToUISpace(const engine::CameraView& mainCam, const engine::CameraView* uiCam,
                                        engine::Canvas& canvas, engine::Vector3 worldPos);
  /// `_camera`'s viewport point of `_worldPostion` (0..1 across the view), divided by the
  /// canvas's scale factor.
  static engine::Vector2 GetAnchoredPositionFromWorldPosition(const engine::Camera& _camera,
                                                              engine::Canvas& _canvas,
                                                              engine::Vector3 _worldPostion);
  /// The same from a camera view, for callers without a camera.
  static engine::Vector2 GetAnchoredPositionFromWorldPosition(const engine::CameraView& _camera,
                                                              engine::Canvas& _canvas,
                                                              engine::Vector3 _worldPostion);
};

}  // namespace pelmora
