#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>

#include "engine/core/Errors.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

namespace app {

namespace {
engine::WindowOptions windowOptions(const HostOptions& o) {
  engine::WindowOptions w;
  w.title = o.title;
  w.width = o.width;
  w.height = o.height;
  w.headless = o.headless;
  w.vsync = !o.headless;
  return w;
}
}  // namespace

Host::Host(const HostOptions& options)
    : window_(windowOptions(options)), windowInput_(window_), options_(options) {
  world_.system<engine::RenderSystem>().setRenderer(&window_.renderer());
  world_.setInputSource(&windowInput_);
}

void Host::setInputSource(engine::InputSource* source) {
  world_.setInputSource(source ? source : &windowInput_);
}

bool Host::frame() {
  if (!window_.pollEvents()) return false;
  double dt;
  if (options_.fixedDt) {
    dt = *options_.fixedDt;
  } else {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    dt = lastTime_ < 0 ? 1.0 / 60 : now - lastTime_;
    lastTime_ = now;
    dt = std::clamp(dt, 0.0, 0.1);  // a stall (debugger, window drag) is not a leap in the game
  }
  window_.beginFrame();
  world_.step(dt);
  window_.endFrame();
  return !window_.quitRequested();
}

void Host::run(const std::function<bool()>& keepGoing) {
  while (frame())
    if (keepGoing && !keepGoing()) break;
}

void Host::capture(const std::filesystem::path& file) {
  auto& rs = world_.system<engine::RenderSystem>();
  int w = rs.screenWidth(), h = rs.screenHeight();
  engine::Texture shot(w, h, engine::TextureFormat::RGB24);
  rs.readPixels(nullptr, {0, 0, w, h}, shot, 0, 0);
  auto png = shot.encodeToPNG();
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
  if (!out) throw engine::Error("Cannot write " + file.string());
}

std::optional<std::pair<int, int>> parseSize(const std::string& text) {
  int w = 0, h = 0;
  char x = 0, extra = 0;
  if (std::sscanf(text.c_str(), "%d%c%d%c", &w, &x, &h, &extra) != 3 || (x != 'x' && x != 'X') || w < 1 || h < 1 ||
      w > 16384 || h > 16384)
    return std::nullopt;
  return std::make_pair(w, h);
}

}  // namespace app
