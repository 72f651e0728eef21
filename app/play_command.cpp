// `pelmora` / `pelmora play`: the game in a 540 x 960 window, or the autoplay bot playing it
// (headless or in the window), printing one line per level.
#include <cstdio>
#include <string>

#include "app/Autoplay.h"
#include "app/Command.h"
#include "app/GameProbe.h"
#include "app/Host.h"
#include "app/Options.h"
#include "engine/platform/Window.h"

namespace app {
namespace {

void help() {
  std::puts(
      "usage: pelmora [play] [--headless] [--autoplay [--levels N] [--capture DIR] [--capture-every N]\n"
      "                      [--fail-first] [--no-render]] [--size WIDTHxHEIGHT]\n"
      "                      [--frames N] [--screenshot FILE.png]\n"
      "\n"
      "Plays the game in a resizable window (540x960 unless --size says otherwise). Hold the mouse\n"
      "button, a finger or Space to dive, let go to rise. Page Up / Page Down / Home: next level,\n"
      "previous level, this level again. Progress is kept in the persistent data folder\n"
      "($PELMORA_DATA_DIR, else $XDG_DATA_HOME/pelmora, else ~/.local/share/pelmora).\n"
      "\n"
      "  --headless         no window (SDL's offscreen driver); needs --autoplay\n"
      "  --autoplay         a bot plays: taps to start, holds and releases the pointer on a plan\n"
      "                     from the level solver, presses the result panels' buttons; prints\n"
      "                     'level L: Success, coins C, frames F' per level; exit status 0 only\n"
      "                     when every level was won\n"
      "  --levels N         levels to win (default 1)\n"
      "  --capture DIR      write frames as PNG: each panel as it appears (levelL_Ready.png, ...)\n"
      "                     and every --capture-every frames (frameN.png; default 30, 0 = panels only)\n"
      "  --fail-first       the bot's first attempt dives into a trap on purpose, then restarts\n"
      "  --no-render        headless autoplay without drawing anything (fastest)\n"
      "  --size WxH         window or screen size in pixels\n"
      "  --frames N         (without --autoplay) quit after N frames\n"
      "  --screenshot FILE  (without --autoplay) write the last frame as a PNG on the way out");
}

int play(const Args& args) {
  if (wantsHelp(args)) {
    help();
    return 0;
  }
  OptionReader in("play", args);
  AutoplayOptions ao;
  bool autoplay = false, headless = false, levelsGiven = false, captureGiven = false;
  int width = 540, height = 960;
  int frames = 0;
  std::string screenshot;
  try {
    std::string o;
    while (in.next(o)) {
      if (o == "--headless") {
        headless = true;
      } else if (o == "--autoplay") {
        autoplay = true;
      } else if (o == "--levels") {
        ao.levels = in.intValue(1, 100000);
        levelsGiven = true;
      } else if (o == "--capture") {
        ao.captureDir = in.value();
        if (ao.captureDir->empty()) in.fail("option '--capture' needs a folder");
        captureGiven = true;
      } else if (o == "--capture-every") {
        ao.captureEvery = in.intValue(0, 1000000);
      } else if (o == "--fail-first") {
        ao.bot.failFirst = true;
      } else if (o == "--no-render") {
        ao.render = false;
      } else if (o == "--frames") {
        frames = in.intValue(1, 100000000);
      } else if (o == "--screenshot") {
        screenshot = in.value();
        if (screenshot.empty()) in.fail("option '--screenshot' needs a file name");
      } else if (o == "--size") {
        std::string v = in.value();
        auto size = parseSize(v);
        if (!size) in.fail("option '--size' wants WIDTHxHEIGHT, got '" + v + "'");
        width = size->first;
        height = size->second;
      } else {
        in.unknown();
      }
    }
    if (!autoplay && (levelsGiven || captureGiven || ao.bot.failFirst || !ao.render))
      in.fail("options --levels, --capture, --fail-first and --no-render go with --autoplay");
    if (captureGiven && !ao.render) in.fail("--capture needs drawing; leave out --no-render");
    if (autoplay && (frames > 0 || !screenshot.empty()))
      in.fail("options --frames and --screenshot go without --autoplay (use --capture)");
  } catch (const UsageError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 2;
  }

  if (!autoplay) {
    if (headless || !engine::displayAvailable()) {
      std::fputs(
          "play: there is no display to play on (no DISPLAY or WAYLAND_DISPLAY, or --headless).\n"
          "Watch the bot instead: pelmora --headless --autoplay --levels 3 --capture frames\n",
          stderr);
      return 2;
    }
    HostOptions ho;
    ho.width = width;
    ho.height = height;
    Host host(ho);
    loadGameScene(host.world());
    int ran = 0;
    host.run([&] { return frames == 0 || ++ran < frames; });
    if (!screenshot.empty()) {
      host.capture(screenshot);
      std::optional<int> panel = visiblePanel();
      std::printf("screenshot of the %s panel (%s, %dx%d) written to %s\n",
                  panel ? stepName(static_cast<GameStep>(*panel)) : "no",
                  host.headless() ? "headless" : "window", host.screenWidth(), host.screenHeight(),
                  screenshot.c_str());
    }
    return 0;
  }

  ao.headless = headless;
  ao.width = width;
  ao.height = height;
  ao.onLevel = [](const LevelReport& r) {
    std::printf("%s\n", r.line().c_str());
    std::fflush(stdout);
  };
  AutoplayResult result = runAutoplay(ao);
  if (ao.captureDir)
    std::printf("%zu frames written to %s\n", result.captures.size(), ao.captureDir->string().c_str());
  std::printf(
      "%zu levels played in %llu frames; objects beside the stage: %zu after the first level, %zu at the "
      "end\n",
      result.reports.size(), static_cast<unsigned long long>(result.frames), result.objectsAfterFirstLevel,
      result.objectsAtEnd);
  if (!result.problem.empty()) std::fprintf(stderr, "autoplay: %s\n", result.problem.c_str());
  return result.allWon() ? 0 : 1;
}

}  // namespace

PELMORA_COMMAND("play", "play the game (the default command); --autoplay lets a bot play", play);

}  // namespace app
