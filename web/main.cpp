// The game in a web page: the browser's entry point, as app/main.cpp is the desktop's. The page
// (web/index.html) passes its URL's query as arguments:
//   --autoplay=N   the autoplay bot wins N levels, printing the desktop's lines
//   --level=L      start at level L (the saved record's level is set to it)
//   --data=scratch keep progress in a scratch area, emptied at every start, not the player's own
//   --speed=N      autoplay frames per browser frame (1 to 64; only the last one is drawn)
//   --size=WxH     a fixed drawing-buffer size instead of the canvas's size
//   --scene=PATH   draw one frame of a scene asset (as `pelmora render`) and keep it as a PNG
//   --no-render    autoplay without drawing (game logic only)
// Every frame is one call of the browser's frame callback; a hidden page pauses the game.
#include <emscripten.h>
#include <emscripten/html5.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameProbe.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/JsonSerializer.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/web_storage.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "game/GameData.h"
#include "game/Player.h"
#include "web/BundleCheck.h"

using namespace pelmora;

// The page's side (web/index.html): status lines, the first drawn frame, captures, failures.
// clang-format off
EM_JS(void, page_status, (const char* line), { Module.pelmoraPage.status(UTF8ToString(line)); });
EM_JS(void, page_frame_drawn, (), { Module.pelmoraPage.frameDrawn(); });
EM_JS(void, page_fail, (const char* message), { Module.pelmoraPage.fail(UTF8ToString(message)); });
// A failure a reload may mend (the game's files arrived incomplete): the message has a reload button.
EM_JS(void, page_fail_reload, (const char* message), {
  if (window.pelmoraWeb) pelmoraWeb.fail(UTF8ToString(message));
  else Module.pelmoraPage.fail(UTF8ToString(message));
});
EM_JS(void, page_captured, (const unsigned char* bytes, int size),
      { Module.pelmoraPage.captured(HEAPU8.slice(bytes, bytes + size)); });
// clang-format on

namespace {

struct PageOptions {
  std::optional<int> autoplay;
  std::optional<int> level;
  bool scratch = false;
  int speed = 1;
  int width = 0, height = 0;
  std::string scene;
  bool render = true;
};

struct Page {
  PageOptions options;
  std::unique_ptr<app::Host> host;        // play and scene modes
  std::unique_ptr<app::AutoplayRun> run;  // autoplay
  bool firstFrameDrawn = false;
  bool captureRequested = false;
  double autoplayMs = 0;  // time spent inside autoplay frames
  double startMs = 0;
};

Page& page() {
  static Page p;
  return p;
}

void status(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  page_status(line.c_str());
}

// Shown on the page and logged to the console as an error by it.
void fail(const std::string& message) { page_fail(message.c_str()); }

// "--name=value" arguments; a bad value is a clear error naming the URL parameter.
PageOptions parse(int argc, char** argv) {
  PageOptions o;
  auto number = [](const std::string& name, const std::string& value, int low, int high) {
    char* end = nullptr;
    const long n = std::strtol(value.c_str(), &end, 10);
    if (value.empty() || *end != '\0' || n < low || n > high)
      throw std::runtime_error("?" + name + "= wants a whole number from " + std::to_string(low) + " to " +
                               std::to_string(high) + ", got '" + value + "'");
    return static_cast<int>(n);
  };
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const std::size_t eq = arg.find('=');
    if (!arg.starts_with("--")) continue;
    const std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
    const std::string value = eq == std::string::npos ? "" : arg.substr(eq + 1);
    if (name == "autoplay") {
      o.autoplay = number(name, value, 1, 100000);
    } else if (name == "level") {
      o.level = number(name, value, 0, 1000000);
    } else if (name == "data") {
      if (value != "scratch") throw std::runtime_error("?data= knows only 'scratch', got '" + value + "'");
      o.scratch = true;
    } else if (name == "speed") {
      o.speed = number(name, value, 1, 64);
    } else if (name == "size") {
      std::string why;
      auto size = app::parseSize(value, &why);
      if (!size) throw std::runtime_error("?size= wants WIDTHxHEIGHT, got '" + value + "': " + why);
      o.width = size->first;
      o.height = size->second;
    } else if (name == "scene") {
      if (value.empty()) throw std::runtime_error("?scene= needs a scene asset path, e.g. Scenes/Game");
      o.scene = value;
    } else if (name == "no-render") {
      o.render = false;
    }
  }
  if (!o.render && !o.autoplay) throw std::runtime_error("?no-render goes with ?autoplay=N");
  return o;
}

// The scratch area is emptied at every start, so each run there begins as a first run.
void clearScratch(const std::string& folder) {
  const std::string ns = folder + "/";
  for (const auto& [key, text] : engine::web::readItems(ns).items) engine::web::removeItem(ns + key);
}

// Sets the saved record's level, keeping its other members. A record that does not read is left
// alone, so nothing of the player's is overwritten.
void startAtLevel(int level) {
  auto& store = engine::SettingsStore::instance();
  GameData::Data record;
  const std::string text = store.getString(GameData::key(), "");
  try {
    if (!text.empty()) record = engine::fromJson<GameData::Data>(text);
  } catch (const std::exception& e) {
    engine::log::warning(std::string("?level= ignored: the saved record does not read (") + e.what() + ")");
    return;
  }
  record.level = level;
  store.setString(GameData::key(), engine::toJson(record));
}

void capture(app::Host& host) {
  auto& rs = host.world().system<engine::RenderSystem>();
  const int w = rs.screenWidth(), h = rs.screenHeight();
  engine::Texture shot(w, h, engine::TextureFormat::RGB24);
  rs.readPixels(nullptr, {0, 0, w, h}, shot, 0, 0);
  const std::vector<std::uint8_t> png = shot.encodeToPNG();
  page_captured(png.data(), static_cast<int>(png.size()));
}

// After a drawn frame, while its pixels are still the canvas's back buffer.
void afterDraw(app::Host& host) {
  Page& p = page();
  if (p.captureRequested) {
    p.captureRequested = false;
    capture(host);
  }
  if (!p.firstFrameDrawn) {
    p.firstFrameDrawn = true;
    page_frame_drawn();
  }
}

// The window has already told the game to pause (a Suspend event); the loop stops too, and on
// the way back the game waits, paused, for the player.
void pauseWhenHidden(app::Host& host) {
  if (!host.hasWindow()) return;
  host.window().setVisibilityHandler([&host](bool hidden) {
    static bool paused = false;
    if (hidden == paused) return;  // hidden and pagehide both arrive; resume only once
    paused = hidden;
    if (hidden) {
      emscripten_pause_main_loop();
    } else {
      host.resetClock();  // no leap in game time for the hidden spell
      emscripten_resume_main_loop();
    }
  });
}

void playFrame() {
  app::Host& host = *page().host;
  host.frame();
  afterDraw(host);
}

void autoplayFrame() {
  Page& p = page();
  app::AutoplayRun& run = *p.run;
  const double start = emscripten_get_now();
  bool going = true;
  for (int i = 0; i < p.options.speed && going; ++i) going = run.frame(i + 1 == p.options.speed);
  p.autoplayMs += emscripten_get_now() - start;
  if (run.host().hasWindow()) {
    afterDraw(run.host());
  } else if (!p.firstFrameDrawn) {
    p.firstFrameDrawn = true;  // nothing is drawn without rendering: the first frame has run
    page_frame_drawn();
  }
  if (going) return;
  emscripten_cancel_main_loop();
  const app::AutoplayResult& r = run.result();
  char line[256];
  std::snprintf(
      line, sizeof line,
      "%zu levels played in %llu frames; objects beside the stage: %zu after the first level, %zu at "
      "the end",
      r.reports.size(), static_cast<unsigned long long>(r.frames), r.objectsAfterFirstLevel, r.objectsAtEnd);
  status(line);
  if (!r.problem.empty()) status("autoplay: " + r.problem);
  std::snprintf(line, sizeof line, "autoplay %s: %.1f ms in frames, %.4f ms per frame, %.0f ms since start",
                r.allWon() ? "won" : "lost", p.autoplayMs,
                r.frames ? p.autoplayMs / static_cast<double>(r.frames) : 0.0,
                emscripten_get_now() - p.startMs);
  status(line);
}

void tick() {
  try {
    if (page().run)
      autoplayFrame();
    else
      playFrame();
  } catch (const std::exception& e) {
    emscripten_cancel_main_loop();
    fail(std::string("The game stopped: ") + e.what());
  }
}

void start(int argc, char** argv) {
  Page& p = page();
  p.startMs = emscripten_get_now();
  if (const std::string problem = web::checkBundle(web::bundleFiles()); !problem.empty()) {
    page_fail_reload(("Pelmora's game files (pelmora.data) arrived incomplete or damaged: " + problem +
                      ". Reload the page to download them again.")
                         .c_str());
    return;
  }
  p.options = parse(argc, argv);
  const PageOptions& o = p.options;

  // The bundle's files (assets/ and the font) and the data folder, whose settings live in
  // localStorage.
  setenv("PELMORA_ASSET_ROOT", "/assets", 1);
  const std::string data = o.scratch ? "/scratch" : "/data";
  setenv("PELMORA_DATA_DIR", data.c_str(), 1);
  if (o.scratch) clearScratch((engine::Application::resolvePersistentDataPath() / "settings.json").string());
  if (o.level) startAtLevel(*o.level);

  if (!o.scene.empty()) {
    app::HostOptions ho;
    ho.title = "Pelmora render";
    ho.fixedDt = 1.0 / 60;
    ho.width = o.width > 0 ? o.width : 540;
    ho.height = o.height > 0 ? o.height : 960;
    p.host = std::make_unique<app::Host>(ho);
    std::string scene = o.scene;
    if (scene.ends_with(".json")) scene.resize(scene.size() - 5);
    p.host->world().loadScene(scene);
    p.host->frame();
    capture(*p.host);
    p.firstFrameDrawn = true;
    page_frame_drawn();
    status("render: " + scene + " (" + std::to_string(p.host->screenWidth()) + "x" +
           std::to_string(p.host->screenHeight()) + ")");
    return;
  }

  if (o.autoplay) {
    app::AutoplayOptions ao;
    ao.levels = *o.autoplay;
    ao.headless = false;
    ao.render = o.render;
    if (o.width > 0) {
      ao.width = o.width;
      ao.height = o.height;
    }
    ao.onLevel = [](const app::LevelReport& r) { status(r.line()); };
    p.run = std::make_unique<app::AutoplayRun>(ao);
    pauseWhenHidden(p.run->host());
  } else {
    app::HostOptions ho;
    ho.width = o.width;
    ho.height = o.height;
    p.host = std::make_unique<app::Host>(ho);
    app::loadGameScene(p.host->world());
    pauseWhenHidden(*p.host);
  }
  emscripten_set_main_loop(tick, 0, false);
}

}  // namespace

// Test and page hooks (Module.pelmoraTest in index.html).
extern "C" {
EMSCRIPTEN_KEEPALIVE double pelmora_swimmer_depth() {
  try {
    return static_cast<double>(app::requirePlayer().transform().position().y);
  } catch (const std::exception&) {
    return 0.0 / 0.0;
  }
}
EMSCRIPTEN_KEEPALIVE int pelmora_level() {
  auto data = GameData::instance();
  return data ? data->saveData.level : -1;
}
EMSCRIPTEN_KEEPALIVE int pelmora_panel() { return app::visiblePanel().value_or(-1); }
EMSCRIPTEN_KEEPALIVE double pelmora_frames() {
  Page& p = page();
  if (p.run) return static_cast<double>(p.run->host().frameCount());
  return p.host ? static_cast<double>(p.host->frameCount()) : 0.0;
}
EMSCRIPTEN_KEEPALIVE void pelmora_request_capture() { page().captureRequested = true; }
/// Runs the asset bundle's start-up check again; its time in milliseconds (negative: it failed).
EMSCRIPTEN_KEEPALIVE double pelmora_bundle_check_ms() {
  const double start = emscripten_get_now();
  const bool ok = web::checkBundle(web::bundleFiles()).empty();
  const double ms = emscripten_get_now() - start;
  return ok ? ms : -ms;
}
/// Game time in seconds, and the Suspend events the window sent.
EMSCRIPTEN_KEEPALIVE double pelmora_game_time() {
  Page& p = page();
  app::Host* host = p.run ? &p.run->host() : p.host.get();
  return host ? host->world().time().timeAsDouble() : 0.0;
}
/// The screen rectangle (pixels, origin bottom-left: left, bottom, right, top) holding every
/// active graphic (buttons, labels, panels) of the screen-space UI.
EMSCRIPTEN_KEEPALIVE void pelmora_ui_extent(double* out) {
  Page& p = page();
  app::Host* host = p.run ? &p.run->host() : p.host.get();
  out[0] = out[1] = 1e30;
  out[2] = out[3] = -1e30;
  if (!host) return;
  for (engine::Graphic* g : host->world().findObjectsOfType<engine::Graphic>()) {
    engine::Canvas* canvas = g->canvas();
    if (!canvas || canvas->rootCanvas().renderMode == engine::RenderMode::WorldSpace) continue;
    const auto cam = canvas->rootCanvas().eventCamera();
    for (engine::Vector3 v : g->rectTransform().worldCorners()) {
      if (cam) v = cam->worldToScreenPoint(v);
      out[0] = std::min(out[0], static_cast<double>(v.x));
      out[1] = std::min(out[1], static_cast<double>(v.y));
      out[2] = std::max(out[2], static_cast<double>(v.x));
      out[3] = std::max(out[3], static_cast<double>(v.y));
    }
  }
}
EMSCRIPTEN_KEEPALIVE int pelmora_suspends() {
  Page& p = page();
  app::Host* host = p.run ? &p.run->host() : p.host.get();
  return host && host->hasWindow() ? host->window().suspendsSent() : 0;
}
/// The most the allocator has taken from the wasm memory so far, in bytes.
EMSCRIPTEN_KEEPALIVE double pelmora_malloc_peak() { return static_cast<double>(mallinfo().usmblks); }
}

int main(int argc, char** argv) {
  try {
    start(argc, argv);
  } catch (const std::exception& e) {
    fail(std::string("The game cannot start: ") + e.what());
  }
  return 0;
}
