// Cost of one rendered frame through the world's render loop on the headless GL context:
// N lit boxes (one draw call each) plus one transparent plane, read back or not; and a 500-object
// scene on a full-HD portrait screen (1080 x 1920), reported as frames per second and draw calls.
#include <benchmark/benchmark.h>

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/gles3_renderer.h"
#include "engine/window/sdl2_window.h"

using namespace pelmora;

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

// 500 lit objects on a 20 x 25 grid seen from above (boxes only, or boxes, spheres and capsules
// in turn), one light, 1080 x 1920: the game's reference screen on the software rasterizer.
void BM_Frame500Objects1080x1920(benchmark::State& state) {
  constexpr int kW = 1080, kH = 1920, kObjects = 500;
  window().setSize(kW, kH);
  window().pollEvents();
  {
    engine::World world;
    auto& rs = world.system<engine::RenderSystem>();
    rs.setRenderer(&window().renderer());
    engine::Material red(engine::ShaderKind::LitColor), sand(engine::ShaderKind::LitColor);
    red.setColor({0.9f, 0.2f, 0.15f, 1});
    sand.setColor({0.9f, 0.8f, 0.55f, 1});
    const bool mixed = state.range(0) != 0;
    const engine::PrimitiveType shapes[] = {engine::PrimitiveType::Cube, engine::PrimitiveType::Sphere,
                                            engine::PrimitiveType::Capsule};
    for (int i = 0; i < kObjects; ++i) {
      engine::SceneObject& o = world.createObject("Object");
      o.transform().setPosition(
          {static_cast<float>(i % 20) * 0.35f - 3.3f, 0, 2.0f + static_cast<float>(i / 20)});
      o.transform().setLocalScale({0.4f, 0.4f, 0.4f});
      o.addComponent<engine::MeshFilter>().setSharedMesh(rs.primitiveMesh(mixed ? shapes[i % 3] : shapes[0]));
      o.addComponent<engine::MeshRenderer>().setSharedMaterial(i % 2 ? red : sand);
    }
    world.createObject("Sun").addComponent<engine::Light>().transform().setRotation(
        engine::Quaternion::euler(50, -30, 0));
    engine::Camera& cam = world.createObject("Camera").addComponent<engine::Camera>();
    cam.transform().setPosition({0, 8, -6});
    cam.transform().setRotation(engine::Quaternion::euler(35, 0, 0));
    cam.clearFlags = engine::CameraClearFlags::SolidColor;
    engine::Texture probe(1, 1, engine::TextureFormat::RGB24);
    for (auto _ : state) {
      window().beginFrame();
      world.step(1.0 / 60);
      window().endFrame();
      rs.readPixels(nullptr, {0, 0, 1, 1}, probe, 0, 0);  // waits for the frame to finish
    }
    state.counters["fps"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["drawCalls"] = window().renderer().drawCallCount();
  }
  window().setSize(540, 960);
  window().pollEvents();
}
BENCHMARK(BM_Frame500Objects1080x1920)
    ->ArgName("mixedShapes")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (auto* gl = dynamic_cast<engine::Gles3Renderer*>(&window().renderer()))
    benchmark::AddCustomContext("gl_renderer", gl->rendererString());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
