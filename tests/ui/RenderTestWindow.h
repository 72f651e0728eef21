// One headless GL window for the ui tests that check real pixels, resizable per test, and a
// colour comparison with a small tolerance.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/math/Color.h"
#include "engine/render/Texture.h"
#include "engine/window/sdl2_window.h"

using namespace pelmora;

namespace ui_test {

/// The process's window, resized to `width` x `height` (the size the next frame sees).
inline engine::Sdl2Window& renderWindow(int width, int height) {
  static std::unique_ptr<engine::Sdl2Window> w = [] {
    engine::WindowOptions o;
    o.title = "ui render tests";
    o.width = 64;
    o.height = 64;
    o.headless = true;
    return std::make_unique<engine::Sdl2Window>(o);  // a machine without GL ES 3 fails here
  }();
  w->setSize(width, height);
  w->pollEvents();
  return *w;
}

inline ::testing::AssertionResult near(engine::Color32 got, engine::Color32 want, int tolerance = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b) << "), want (" << int(want.r)
         << ", " << int(want.g) << ", " << int(want.b) << ")";
}

}  // namespace ui_test
