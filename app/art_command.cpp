// `pelmora art [--out DIR]`: draws the game's pictures and writes them as PNG files under the
// asset folder (or DIR), where the scene and templates find them.
#include <filesystem>
#include <fstream>
#include <iostream>

#include "app/Command.h"
#include "engine/core/Assets.h"
#include "game/GameArt.h"

namespace {

int art(const app::Args& args) {
  if (app::wantsHelp(args)) {
    std::cout << "usage: pelmora art [--out DIR]\n"
                 "Draws the game's pictures and writes them as PNG files under DIR (default: the "
                 "asset folder).\n";
    return 0;
  }
  std::filesystem::path out = engine::Assets::root();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      out = args[++i];
    } else {
      std::cerr << "pelmora art: unknown argument '" << args[i] << "' (try --help)\n";
      return 2;
    }
  }
  const auto pictures = GameArt::all();
  int n = 0;
  for (const auto& p : pictures) {
    const std::filesystem::path file = out / (p.path + ".png");
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    const auto png = p.texture.encodeToPNG();
    std::ofstream f(file, std::ios::binary);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    if (!f) {
      std::cerr << "pelmora art: cannot write " << file.string() << "\n";
      return 1;
    }
    std::cout << "[" << ++n << "/" << pictures.size() << "] " << file.string() << " (" << p.texture.width()
              << "x" << p.texture.height() << ")\n";
  }
  return 0;
}

}  // namespace

PELMORA_COMMAND("art", "draw the game's pictures and write them as PNG files", art);
