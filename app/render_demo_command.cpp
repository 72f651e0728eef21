// `pelmora render-demo`: draws a small built-in scene with the engine's renderer (headless unless
// asked otherwise) and writes one frame as a PNG, to check rendering on a machine at a glance.
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "app/Command.h"
#include "app/Options.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/window/Window.h"

namespace pelmora {

namespace app {
namespace {

// Builds a small fixed scene in a fresh world, steps it once so that the renderer draws it, reads
// the pixels back into a texture and writes them out as a PNG. The command setup binds the
// command-line options to one shared request; the action it returns passes that request on to the
// drawing function, which completes the window options from it. The readback sits between the step
// and the end of the frame, while the frame is still open.
struct DemoRequest {
  std::string out = "render-demo.png";
  engine::WindowOptions options;
  bool window = false;
};

int renderDemo(DemoRequest& request) {
  const std::string& out = request.out;
  engine::WindowOptions& options = request.options;
  options.title = "Pelmora render demo";
  options.headless = !request.window;
  // Declared before the world, so it is destroyed after it: the world's render system is given a
  // pointer to this window's renderer.
  engine::Window window(options);
  engine::World world;
  auto& rs = world.system<engine::RenderSystem>();
  rs.setRenderer(&window.renderer());

  engine::Material red(engine::ShaderKind::LitColor, "Red"), sand(engine::ShaderKind::LitColor, "Sand"),
      water(engine::ShaderKind::TransparentWater, "Water"), white(engine::ShaderKind::UnlitColor, "White");
  red.setColor({0.9f, 0.2f, 0.15f, 1});
  sand.setColor({0.9f, 0.8f, 0.55f, 1});
  water.setColor({0.1f, 0.45f, 0.85f, 0.55f});

  // Returns the object so that a caller can go on adjusting it, as the box does to get its
  // rotation.
  auto shape = [&](const char* name, engine::PrimitiveType type, engine::Vector3 at, engine::Material& m) {
    engine::SceneObject& o = world.createObject(name);
    o.transform().setPosition(at);
    o.addComponent<engine::MeshFilter>().setSharedMesh(rs.primitiveMesh(type));
    o.addComponent<engine::MeshRenderer>().setSharedMaterial(m);
    return &o;
  };
  shape("Box", engine::PrimitiveType::Cube, {-1.2f, 0.3f, 2}, red)
      ->transform()
      .setRotation(engine::Quaternion::euler(0, 30, 0));
  shape("Sphere", engine::PrimitiveType::Sphere, {0.6f, 0.2f, 3}, sand);
  shape("Capsule", engine::PrimitiveType::Capsule, {1.8f, -0.2f, 5}, white);
  shape("Floor", engine::PrimitiveType::Plane, {0, -1.5f, 5}, sand);
  shape("Water", engine::PrimitiveType::Plane, {0, 0, 5}, water);

  engine::Light& sun = world.createObject("Sun").addComponent<engine::Light>();
  sun.transform().setRotation(engine::Quaternion::euler(50, -30, 0));

  engine::Camera& cam = world.createObject("Main Camera").addComponent<engine::Camera>();
  cam.sceneObject().setTag("MainCamera");
  cam.transform().setPosition({0, 2.5f, -3});
  cam.transform().setRotation(engine::Quaternion::euler(25, 0, 0));
  cam.clearFlags = engine::CameraClearFlags::SolidColor;
  cam.backgroundColor = {0.55f, 0.75f, 0.95f, 1};
  // Letterbox to 9:16 the way a resolution component does.
  float k = (static_cast<float>(window.width()) / static_cast<float>(window.height())) / 0.5625f;
  // k is the window's aspect over 9:16. A 540x1200 window gives 0.45 / 0.5625 = 0.8, so the
  // picture takes 0.8 of the height, starting at 0.1; a 960x960 one gives about 1.78, so it takes
  // 0.5625 of the width, starting at about 0.22. At k = 1 the second form yields the full window.
  cam.setRect(k < 1 ? engine::Rect{0, (1 - k) * 0.5f, 1, k} : engine::Rect{(1 - 1 / k) * 0.5f, 0, 1 / k, 1});

  window.pollEvents();
  window.beginFrame();
  // Gives the bars outside the camera's rectangle a defined colour, black, before the scene is
  // drawn.
  window.renderer().clear({true, true}, engine::Color::black());
  world.step(1.0 / 60);
  engine::Texture shot(window.width(), window.height(), engine::TextureFormat::RGB24);
  rs.readPixels(nullptr, {0, 0, window.width(), window.height()}, shot, 0, 0);
  int drawCalls = window.renderer().drawCallCount();
  window.endFrame();

  std::vector<std::uint8_t> png = shot.encodeToPNG();
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  // One test covers a failed open as well: the stream is then already in a failed state, and the
  // write leaves it so.
  if (!file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()))) {
    std::fprintf(stderr, "pelmora render-demo: cannot write '%s'\n", out.c_str());
    return kExitFailure;
  }
  std::printf("render-demo: %dx%d frame, %d draw calls, %s -> %s\n", window.width(), window.height(),
              drawCalls, window.headless() ? "headless" : "window", out.c_str());
  return kExitOk;
}

Action defineRenderDemo(CLI::App& cli) {
  cli.description(
      "Draws a lit box, sphere and capsule over a transparent water plane, letterboxed to 9:16,\n"
      "and writes the frame (headless unless --window).");
  // Shared because parsing fills it in after this function has returned; the action's copy of the
  // pointer keeps it alive until the command runs.
  auto request = std::make_shared<DemoRequest>();
  cli.add_option("--out", request->out, "the PNG to write (default render-demo.png)")->type_name("FILE");
  addSizeOption(cli, request->options.width, request->options.height,
                "frame size in pixels (default 540x960)");
  cli.add_flag("--window", request->window, "draw in a window instead of headless");
  return [request] {
    if (request->out.empty()) throw UsageError("--out needs a file name");
    return renderDemo(*request);
  };
}

}  // namespace

PELMORA_COMMAND("render-demo", "draw a sample scene and write it as a PNG", defineRenderDemo);

}  // namespace app

}  // namespace pelmora
