// Shared headless GL context for the rendering tests. Creating it must succeed: a machine that
// cannot make an OpenGL ES 3 context fails these tests instead of skipping them.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/World.h"
#include "engine/math/Color.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/window/sdl2_window.h"

using namespace pelmora;

namespace pelmora::engine::test {

inline Sdl2Window& testWindow() {
  static std::unique_ptr<Sdl2Window> window = [] {
    WindowOptions o;
    o.title = "render tests";
    o.width = 64;
    o.height = 64;
    o.headless = true;
    return std::make_unique<Sdl2Window>(o);  // throws with SDL's reason when there is no context
  }();
  return *window;
}

/// Reads a whole render target into an RGBA texture.
inline Texture readBack(Renderer& r, const RenderTexture* from, int w, int h) {
  Texture t(w, h);
  r.readPixels(from, {0, 0, w, h}, t, 0, 0);
  return t;
}

inline ::testing::AssertionResult near(Color32 got, Color32 want, int tolerance = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
      d(got.a, want.a) <= tolerance) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << ", " << int(got.a) << "), want (" << int(want.r) << ", "
                                       << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

class RenderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    window_ = &testWindow();
    window_->beginFrame();
  }
  Renderer& renderer() { return window_->renderer(); }
  Sdl2Window& window() { return *window_; }
  /// One frame of `world` bracketed like the app's loop, then the screen's w x h pixels.
  Texture stepFrame(World& world, double dt, int w, int h) {
    window_->beginFrame();
    world.step(dt);
    window_->endFrame();
    return readBack(renderer(), nullptr, w, h);
  }

 private:
  Sdl2Window* window_ = nullptr;
};

}  // namespace pelmora::engine::test
