#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Errors.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Screen.h"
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

Host::Host(const HostOptions& options) : options_(options) {
  // The window (and its GL context) comes before the world so that the world, and every GPU
  // resource it holds, goes first on the way out.
  if (options.render) window_ = std::make_unique<engine::Window>(windowOptions(options));
  world_ = std::make_unique<engine::World>();
  // Headless runs (the bot, captures, benchmarks) and logic-only tools stay off the speakers.
  if (options.headless || !options.render) engine::AudioSystem::of(*world_).keepSilent();
  auto& rs = world_->system<engine::RenderSystem>();
  if (window_) {
    rs.setRenderer(&window_->renderer());
    windowInput_ = std::make_unique<engine::WindowInput>(*window_);
    world_->setInputSource(windowInput_.get());
  } else {
    rs.setScreenSize(options.width, options.height);
    engine::Screen::setSize(options.width, options.height);
  }
}

Host::~Host() {
  world_.reset();
  windowInput_.reset();
  window_.reset();
}

engine::Window& Host::window() {
  if (!window_) throw engine::Error("This host runs without a window");
  return *window_;
}

int Host::screenWidth() const { return world_->system<engine::RenderSystem>().screenWidth(); }
int Host::screenHeight() const { return world_->system<engine::RenderSystem>().screenHeight(); }

void Host::setInputSource(engine::InputSource* source) {
  world_->setInputSource(source ? source : windowInput_.get());
}

bool Host::frame(bool draw) {
  if (window_ && !window_->pollEvents()) return false;
  double dt;
  if (options_.fixedDt) {
    dt = *options_.fixedDt;
  } else {
    double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    dt = lastTime_ < 0 ? 1.0 / 60 : now - lastTime_;
    lastTime_ = now;
    dt = std::clamp(dt, 0.0, 0.1);  // a stall (debugger, window drag) is not a leap in the game
  }
  ++frames_;
  if (!window_) {
    world_->step(dt);
    return true;
  }
  auto& rs = world_->system<engine::RenderSystem>();
  if (!draw) {
    // Same screen size as the window, so cameras and the UI place things exactly as when drawn.
    rs.setScreenSize(window_->width(), window_->height());
    rs.setRenderer(nullptr);
    world_->step(dt);
    rs.setRenderer(&window_->renderer());
    return !window_->quitRequested();
  }
  window_->beginFrame();
  world_->step(dt);
  window_->endFrame();
  return !window_->quitRequested();
}

void Host::run(const std::function<bool()>& keepGoing) {
  while (frame())
    if (keepGoing && !keepGoing()) break;
}

void Host::capture(const std::filesystem::path& file) {
  if (!window_) throw engine::Error("Cannot capture " + file.string() + ": this host draws nothing");
  auto& rs = world_->system<engine::RenderSystem>();
  int w = rs.screenWidth(), h = rs.screenHeight();
  engine::Texture shot(w, h, engine::TextureFormat::RGB24);
  rs.readPixels(nullptr, {0, 0, w, h}, shot, 0, 0);
  writeFile(file, shot.encodeToPNG());
}

void writeFile(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
  engine::writeFileAtomicallyOrThrow(file, bytes);
}

}  // namespace app
