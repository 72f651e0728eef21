#include "app/Host.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine/audio/AudioSystem.h"
#include "engine/base/Errors.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/Screen.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/UISystem.h"
#include "game/GamePause.h"

namespace pelmora {

namespace app {

namespace {
engine::WindowOptions windowOptions(const HostOptions& o) {
  engine::WindowOptions w;
  w.title = o.title;
  w.width = o.width;
  w.height = o.height;
  w.headless = o.headless;
  w.vsync = !o.headless;
  w.fewFrames = o.fewFrames;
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
    window_->setEventHandler([this](const engine::PlatformEvent& e) { handle(e); });
  } else {
    windowInput_ = std::make_unique<engine::WindowInput>();
    rs.setScreenSize(options.width, options.height);
    engine::Screen::setSize(options.width, options.height);
  }
  world_->setInputSource(windowInput_.get());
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
  scripted_ = source != nullptr;
  world_->setInputSource(source ? source : windowInput_.get());
}

void Host::handle(const engine::PlatformEvent& event) {
  // A bot or a replay plays on through a lost focus: what it checks must not wait for a player.
  if (event.type == engine::PlatformEventType::Suspend && !scripted_) GamePause::Suspend();
  windowInput_->push(event);
}

double Host::elapsedSinceLastFrame() {
  if (options_.frameTime) return std::max(0.0, options_.frameTime());
  if (options_.fixedDt) return *options_.fixedDt;
  double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  double dt = lastTime_ < 0 ? kLogicStep : now - lastTime_;
  lastTime_ = now;
  // A 60 Hz display's frames wobble around the step: taken as measured, some would run no step
  // and the next two, a visible stutter.
  if (std::abs(dt - kLogicStep) < kLogicStep * 0.05) dt = kLogicStep;
  return std::clamp(dt, 0.0, 0.1);  // a stall (debugger, window drag) is not a leap in the game
}

void Host::step(bool draw) {
  ++logicFrames_;
  if (!window_) {
    world_->step(kLogicStep);
    return;
  }
  auto& rs = world_->system<engine::RenderSystem>();
  if (!draw) {
    // Same screen size as the window, so cameras and the UI place things exactly as when drawn.
    rs.setScreenSize(window_->width(), window_->height());
    rs.setRenderer(nullptr);
    world_->step(kLogicStep);
    rs.setRenderer(&window_->renderer());
    return;
  }
  window_->beginFrame();
  world_->step(kLogicStep);
  window_->endFrame();
}

bool Host::frame(bool draw) {
  if (window_ && !window_->pollEvents()) return false;
  ++frames_;
  // A fixed logic step for every display rate; the small tolerance keeps a frame of exactly one
  // step (1/60 s summed in binary) from coming out as none.
  pending_ += elapsedSinceLastFrame();
  const auto steps = static_cast<int>(std::floor((pending_ + 1e-9) / kLogicStep));
  pending_ = std::max(0.0, pending_ - steps * kLogicStep);
  for (int i = 0; i < steps; ++i) step(draw && i + 1 == steps);
  if (steps == 0 && draw && window_) {
    // A display faster than the logic shows the latest step again, so every frame has a picture
    // (a page's canvas, a capture) and vsync keeps the pace.
    window_->beginFrame();
    world_->system<engine::RenderSystem>().onRender(*world_);
    if (engine::UISystem* ui = world_->findSystem<engine::UISystem>()) ui->onRender(*world_);
    window_->endFrame();
  }
  if (GamePause::TakeQuitRequest()) return false;
  return !(window_ && window_->quitRequested());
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

}  // namespace pelmora
