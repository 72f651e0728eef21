// Shared set-up of the screenshot tests: one headless GL window for the test process, a world
// drawn through it with scripted input, a scratch folder, and pixel comparisons.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/window/sdl2_window.h"

using namespace pelmora;

namespace screenshot_test {

// Portrait, and small enough that drawing and encoding a frame costs little. Tests compare the
// size of written pictures with these values, so the window must have this size when a test
// starts.
constexpr int kScreenW = 90, kScreenH = 160;

// The function-local static builds the window on the first call and hands the same one to later
// callers, so a size set by one test is still there for the next. If construction throws, nothing
// is stored and the next call tries again.
inline engine::Sdl2Window& window() {
  static std::unique_ptr<engine::Sdl2Window> w = [] {
    engine::WindowOptions o;
    o.title = "screenshot tests";
    o.width = kScreenW;
    o.height = kScreenH;
    o.headless = true;
    return std::make_unique<engine::Sdl2Window>(o);  // a machine without GL ES 3 fails here
  }();
  return *w;
}

// The extra parentheses around the first iterator make this a variable; without them C++ would
// read the line as a function declaration. A file that cannot be opened gives an empty byte list,
// which then goes to the decoder.
inline engine::Texture readPng(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return engine::Texture::fromPNG(bytes);
}

// Each channel, alpha included, must lie within the tolerance on its own. With the default of 3, a
// red of 252 passes for 255 and 251 does not.
inline ::testing::AssertionResult near(engine::Color32 got, engine::Color32 want, int tolerance = 3) {
  auto d = [](int a, int b) { return a > b ? a - b : b - a; };
  if (d(got.r, want.r) <= tolerance && d(got.g, want.g) <= tolerance && d(got.b, want.b) <= tolerance &&
      d(got.a, want.a) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << int(got.r) << ", " << int(got.g) << ", " << int(got.b)
                                       << ", " << int(got.a) << "), want (" << int(want.r) << ", "
                                       << int(want.g) << ", " << int(want.b) << ", " << int(want.a) << ")";
}

class ScreenshotTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Assets::setRoot(PELMORA_TEST_DATA);
    // Undoes a resize left behind by an earlier test in the shared window.
    window().setSize(kScreenW, kScreenH);
    window().pollEvents();
    world.system<engine::RenderSystem>().setRenderer(&window().renderer());
    world.setInputSource(&input);
    std::random_device rd;
    // The random suffix keeps test processes that run at the same time out of each other's
    // folders.
    scratch = std::filesystem::temp_directory_path() / ("pelmora-shots-" + std::to_string(rd()));
    std::filesystem::create_directories(scratch);
  }
  void TearDown() override {
    engine::Assets::setRoot("");
    // With the error code overload a failed removal does not throw out of the tear-down.
    std::error_code ec;
    std::filesystem::remove_all(scratch, ec);
  }
  /// One frame of `dt` seconds, bracketed like the app's loop.
  void frame(double dt = 0.02) {
    window().beginFrame();
    world.step(dt);
    window().endFrame();
  }

  engine::World world;
  engine::ScriptedInput input;
  std::filesystem::path scratch;
};

}  // namespace screenshot_test
