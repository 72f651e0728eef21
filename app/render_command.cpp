// `pelmora render`: loads any scene asset, runs one frame of it headless through the engine's
// renderer and writes the screen as a PNG, so a scene can be looked at without a display.
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/AssetFiles.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace pelmora {

namespace app {
namespace {

namespace fs = std::filesystem;

struct RenderRequest {
  std::string scene, out, assets;
  HostOptions options;
  bool printFrameTime = false;
};

// Counts the errors logged while alive, passing every line on to the sink it replaced.
class ErrorCount {
 public:
  ErrorCount() {
    previous_ = engine::log::setSink([this](engine::LogLevel level, std::string_view text) {
      if (level == engine::LogLevel::Error) ++count_;
      previous_(level, text);
    });
  }
  ~ErrorCount() { engine::log::setSink(std::move(previous_)); }
  ErrorCount(const ErrorCount&) = delete;
  ErrorCount& operator=(const ErrorCount&) = delete;
  int count() const { return count_; }

 private:
  engine::LogSink previous_;
  int count_ = 0;
};

int renderScene(RenderRequest& request) {
  std::string& scene = request.scene;
  const std::string& out = request.out;
  const std::string& assets = request.assets;
  HostOptions& options = request.options;
  if (scene.ends_with(".json")) scene.resize(scene.size() - 5);
  if (!assets.empty() && !fs::is_directory(assets))
    throw UsageError("--assets '" + assets + "' is not a folder");

  std::optional<engine::ScopedAssetRoot> root;
  if (!assets.empty()) root.emplace(assets);
  try {
    Host host(options);
    // A scene that logs an error while it loads and starts (a missing reference, a template
    // that does not read) is not the scene asked for: no picture of it is written.
    ErrorCount errors;
    try {
      host.world().loadScene(scene);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelmora render: cannot load scene '%s': %s\n", scene.c_str(), e.what());
      return kExitFailure;
    }
    auto& rs = host.world().system<engine::RenderSystem>();
    if (rs.cameras().empty())
      std::fprintf(stderr,
                   "pelmora render: warning: scene '%s' has no enabled camera; the picture shows nothing\n",
                   scene.c_str());
    host.frame();
    if (errors.count() > 0) {
      std::fprintf(stderr, "pelmora render: scene '%s' logged %d error%s while loading; nothing written\n",
                   scene.c_str(), errors.count(), errors.count() == 1 ? "" : "s");
      return kExitFailure;
    }
    int drawCalls = host.window().renderer().drawCallCount();
    if (request.printFrameTime) {
      // A pixel read back waits for the frame to be drawn, not only queued; the clock is the
      // monotonic one other processes (a benchmark's) read too.
      engine::Texture pixel(1, 1, engine::TextureFormat::RGB24);
      rs.readPixels(nullptr, {0, 0, 1, 1}, pixel, 0, 0);
      const auto now = std::chrono::steady_clock::now().time_since_epoch();
      std::printf("render: frame drawn at %.3f ms on the monotonic clock\n",
                  std::chrono::duration<double, std::milli>(now).count());
      std::fflush(stdout);
    }
    try {
      host.capture(out);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "pelmora render: cannot write '%s': %s\n", out.c_str(), e.what());
      return kExitFailure;
    }
    std::printf("render: %s -> %s (%dx%d, %d draw calls)\n", scene.c_str(), out.c_str(), rs.screenWidth(),
                rs.screenHeight(), drawCalls);
    return kExitOk;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "pelmora render: %s\n", e.what());
    return kExitFailure;
  }
}

Action defineRender(CLI::App& cli) {
  cli.description("Runs one frame of a scene asset headless and writes what its cameras drew as a PNG.");
  auto request = std::make_shared<RenderRequest>();
  request->options.title = "Pelmora render";
  request->options.headless = true;
  request->options.fixedDt = 1.0 / 60;
  request->options.fewFrames = true;
  cli.add_option(
         "--scene", request->scene,
         "scene asset path under the asset root, e.g. Scenes/RenderDemo (a trailing .json is accepted)")
      ->type_name("PATH")
      ->required();
  cli.add_option("--out", request->out,
                 "the PNG to write; missing folders are created, an existing file is replaced")
      ->type_name("FILE")
      ->required();
  addSizeOption(cli, request->options.width, request->options.height,
                "screen size in pixels (default 540x960)");
  cli.add_option("--assets", request->assets, "asset root to load from (default: the game's assets folder)")
      ->type_name("DIR");
  cli.add_flag("--print-frame-time", request->printFrameTime,
               "print when the frame was drawn (monotonic clock, ms), before the PNG is encoded");
  return [request] {
    if (request->scene.empty()) throw UsageError("--scene needs a scene path");
    if (request->out.empty()) throw UsageError("--out needs a file name");
    return renderScene(*request);
  };
}

}  // namespace

PELMORA_COMMAND("render", "render one frame of a scene headless and write it as a PNG", defineRender);

}  // namespace app

}  // namespace pelmora
