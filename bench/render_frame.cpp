// Cost of one rendered frame through the world's render loop on the headless GL context:
// N lit boxes (one draw call each) plus one transparent plane, read back or not.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/platform/sdl2_window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

namespace {

engine::Sdl2Window& window() {
  static engine::Sdl2Window w([] {
    engine::WindowOptions o;
    o.headless = true;
    o.width = 540;
    o.height = 960;
    return o;
  }());
  return w;
}

void BM_FrameOfBoxes(benchmark::State& state) {
  engine::World world;
  auto& rs = world.system<engine::RenderSystem>();
  rs.setRenderer(&window().renderer());
  engine::Material lit(engine::ShaderKind::LitColor), water(engine::ShaderKind::TransparentWater);
  water.setColor({0.1f, 0.4f, 0.8f, 0.5f});
  const auto n = static_cast<int>(state.range(0));
  for (int i = 0; i < n; ++i) {
    engine::SceneObject& o = world.createObject("Box");
    o.transform().setPosition({static_cast<float>(i % 10) - 5, 0, 5.0f + static_cast<float>(i / 10)});
    o.addComponent<engine::MeshFilter>().setSharedMesh(rs.primitiveMesh(engine::PrimitiveType::Cube));
    o.addComponent<engine::MeshRenderer>().setSharedMaterial(lit);
  }
  engine::SceneObject& plane = world.createObject("Water");
  plane.transform().setPosition({0, 0.2f, 10});
  plane.addComponent<engine::MeshFilter>().setSharedMesh(rs.primitiveMesh(engine::PrimitiveType::Plane));
  plane.addComponent<engine::MeshRenderer>().setSharedMaterial(water);
  world.createObject("Sun").addComponent<engine::Light>();
  engine::Camera& cam = world.createObject("Camera").addComponent<engine::Camera>();
  cam.transform().setPosition({0, 3, -4});
  cam.transform().setRotation(engine::Quaternion::euler(20, 0, 0));
  const bool readBack = state.range(1) != 0;
  engine::Texture shot(540, 960, engine::TextureFormat::RGB24);
  for (auto _ : state) {
    window().beginFrame();
    world.step(1.0 / 60);
    if (readBack) rs.readPixels(nullptr, {0, 0, 540, 960}, shot, 0, 0);
    window().endFrame();
    // Without a read the GPU may queue frames; finishing here keeps each one measured whole.
    if (!readBack) rs.readPixels(nullptr, {0, 0, 1, 1}, shot, 0, 0);
  }
  state.counters["drawCalls"] = window().renderer().drawCallCount();
}
BENCHMARK(BM_FrameOfBoxes)
    ->Args({10, 0})
    ->Args({100, 0})
    ->Args({500, 0})
    ->Args({100, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
