// Hands the cameras and the canvas of the main screen to code that needs them without holding
// a reference of its own (the coin pickup effect). Filled once by UIMain before its first frame.
#pragma once

#include "engine/core/Ref.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace pelmora {

class UICommon {
 public:
  UICommon() = default;

  // One set per thread: each thread runs its own world.
  static inline thread_local engine::Ref<engine::Camera> mainCam;
  static inline thread_local engine::Ref<engine::Camera> uiCam;
  static inline thread_local engine::Ref<engine::Canvas> canvas;
};

}  // namespace pelmora
