// A small UI test bench: a world with a fixed screen size, a scripted pointer, an overlay
// canvas, and helpers that make rectangles, images and buttons in code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UISystem.h"

using namespace pelmora;

namespace uitest {

inline bool near(engine::Vector2 a, engine::Vector2 b, float eps = 1e-3f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps;
}
inline bool near(engine::Vector3 a, engine::Vector3 b, float eps = 1e-3f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

class UIBench : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400, kHeight = 300;

  void SetUp() override {
    world.system<engine::RenderSystem>().setScreenSize(kWidth, kHeight);
    world.setInputSource(&script);
    engine::SceneObject& c = world.createObject("Canvas");
    canvas = &c.addComponent<engine::Canvas>();
  }

  /// A rectangle under `parent` (the canvas when null), centred anchors.
  engine::RectTransform& rect(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                              engine::Transform* parent = nullptr) {
    engine::SceneObject& o = world.createObject(name, parent ? parent : &canvas->transform());
    auto& r = o.addComponent<engine::RectTransform>();
    r.setSizeDelta(size);
    r.setAnchoredPosition(pos);
    return r;
  }
  engine::Image& image(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                       engine::Transform* parent = nullptr) {
    return rect(name, pos, size, parent).sceneObject().addComponent<engine::Image>();
  }
  engine::Button& button(const std::string& name, engine::Vector2 pos, engine::Vector2 size,
                         engine::Transform* parent = nullptr) {
    engine::Image& img = image(name, pos, size, parent);
    return img.sceneObject().addComponent<engine::Button>();
  }
  /// Screen point of a rectangle's centre (overlay canvas at scale 1).
  engine::Vector2 centreOf(const engine::RectTransform& r) {
    auto c = r.worldCorners();
    return {(c[0].x + c[2].x) * 0.5f, (c[0].y + c[2].y) * 0.5f};
  }
  /// Presses on `frame` and releases on `frame + holdFrames` at `at`.
  void tap(int frame, engine::Vector2 at, int holdFrames = 1) {
    script.pressPointer(frame, at);
    script.releasePointer(frame + holdFrames, at);
  }
  void steps(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }
  engine::UISystem& ui() { return engine::UISystem::of(world); }

  engine::World world;
  engine::ScriptedInput script;
  engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
