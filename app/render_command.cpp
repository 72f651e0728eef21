// `pelmora render`: loads any scene asset, runs one frame of it headless through the engine's
// renderer and writes the screen as a PNG, so a scene can be looked at without a display.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/Command.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/core/Errors.h"
#include "engine/platform/AssetFiles.h"
#include "engine/render/RenderSystem.h"

namespace app {
namespace {

namespace fs = std::filesystem;

void printUsage() {
  std::puts("usage: pelmora render --scene PATH --out FILE.png [--size WIDTHxHEIGHT] [--assets DIR]");
  std::puts("Runs one frame of a scene asset headless and writes what its cameras drew as a PNG.");
  std::puts("  --scene PATH   scene asset path under the asset root, e.g. Scenes/RenderDemo");
  std::puts("                 (a trailing .json is accepted)");
  std::puts("  --out FILE     the PNG to write; missing folders are created, an existing file is replaced");
  std::puts("  --size WxH     screen size in pixels, 1 to 16384 each (default 540x960)");
  std::puts("  --assets DIR   asset root to load from (default: the game's assets folder)");
}

int usageError(const std::string& message) {
  std::fprintf(stderr, "render: %s (see pelmora render --help)\n", message.c_str());
  return 2;
}

int renderScene(const Args& args) {
  if (wantsHelp(args)) {
    printUsage();
    return 0;
  }
  std::string scene, out, assets;
  HostOptions options;
  options.title = "Pelmora render";
  options.headless = true;
  options.fixedDt = 1.0 / 60;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool known = a == "--scene" || a == "--out" || a == "--size" || a == "--assets";
    if (!known) return usageError("unknown argument '" + a + "'");
    if (i + 1 >= args.size()) return usageError(a + " needs a value");
    const std::string& value = args[++i];
    if (a == "--scene") {
      scene = value;
    } else if (a == "--out") {
      out = value;
    } else if (a == "--assets") {
      assets = value;
    } else if (std::string why; auto size = parseSize(value, &why)) {
      options.width = size->first;
      options.height = size->second;
    } else {
      return usageError("--size wants WIDTHxHEIGHT, got '" + value + "': " + why);
    }
  }
  if (scene.empty()) return usageError("--scene PATH is required");
  if (out.empty()) return usageError("--out FILE.png is required");
  if (scene.ends_with(".json")) scene.resize(scene.size() - 5);
  if (!assets.empty() && !fs::is_directory(assets))
    return usageError("--assets '" + assets + "' is not a folder");

  std::optional<engine::ScopedAssetRoot> root;
  if (!assets.empty()) root.emplace(assets);
  try {
    Host host(options);
    try {
      host.world().loadScene(scene);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "render: cannot load scene '%s': %s\n", scene.c_str(), e.what());
      return 1;
    }
    auto& rs = host.world().system<engine::RenderSystem>();
    if (rs.cameras().empty())
      std::fprintf(stderr, "render: warning: scene '%s' has no enabled camera; the picture shows nothing\n",
                   scene.c_str());
    host.frame();
    int drawCalls = host.window().renderer().drawCallCount();
    try {
      host.capture(out);
    } catch (const std::exception& e) {
      std::fprintf(stderr, "render: cannot write '%s': %s\n", out.c_str(), e.what());
      return 1;
    }
    std::printf("render: %s -> %s (%dx%d, %d draw calls)\n", scene.c_str(), out.c_str(), rs.screenWidth(),
                rs.screenHeight(), drawCalls);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render: %s\n", e.what());
    return 1;
  }
}

}  // namespace

PELMORA_COMMAND("render", "render one frame of a scene headless and write it as a PNG", renderScene);

}  // namespace app
