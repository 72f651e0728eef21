// `pelmora art [--out DIR]`: draws the game's pictures and writes them as PNG files under the
// asset folder (or DIR), where the scene and templates find them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "app/Command.h"
#include "app/Host.h"
#include "engine/core/Assets.h"
#include "game/GameArt.h"

namespace pelmora {

namespace app {
namespace {

Action defineArt(CLI::App& cli) {
  cli.description(
      "Draws the game's pictures (coin, sparkle, button, sky, water, lane floor) and writes them as\n"
      "PNG files under DIR (default: the asset folder), where the scene and templates find them.");
  auto out = std::make_shared<std::string>();
  cli.add_option("--out", *out, "the folder to write into (default: the asset folder)")->type_name("DIR");
  return [out] {
    const std::filesystem::path dir =
        out->empty() ? std::filesystem::path(engine::Assets::root()) : std::filesystem::path(*out);
    const auto pictures = GameArt::all();
    int n = 0;
    for (const auto& p : pictures) {
      const std::filesystem::path file = dir / (p.path + ".png");
      writeFile(file, p.texture.encodeToPNG());
      std::printf("[%d/%zu] %s (%dx%d)\n", ++n, pictures.size(), file.string().c_str(), p.texture.width(),
                  p.texture.height());
    }
    return kExitOk;
  };
}

}  // namespace
}  // namespace app

PELMORA_COMMAND("art", "draw the game's pictures and write them as PNG files", app::defineArt);

}  // namespace pelmora
