// A small UI test bench for the toolkit: a world with a fixed screen size, a scripted pointer
// and keyboard, an overlay canvas, and helpers that make rectangles and images in code.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UISystem.h"

namespace uitest {

inline bool near(engine::Vector3 a, engine::Vector3 b, float eps = 1e-2f) {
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
  void steps(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) world.step(dt);
  }

  engine::World world;
  engine::ScriptedInput script;
  engine::Canvas* canvas = nullptr;
};

}  // namespace uitest
