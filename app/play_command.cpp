// `pelmora` / `pelmora play`: the game in a 540 x 960 window, or the autoplay bot playing it
// (headless or in the window), printing one line per level.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/Autoplay.h"
#include "app/Command.h"
#include "app/GameProbe.h"
#include "app/Host.h"
#include "app/Options.h"
#include "app/Progress.h"
#include "engine/window/Window.h"

namespace pelmora {

namespace app {
namespace {

// Filled by the option parser and read by the action that definePlay returns. Options that need no
// checking write straight into ao; play copies the window settings there later.
struct PlayRequest {
  AutoplayOptions ao;
  bool autoplay = false, headless = false;
  int width = 540, height = 960;
  // 0 means no limit; the option itself accepts only 1 and up.
  int frames = 0;
  std::string screenshot;
  std::string levels, capture;
  // These tell an option given with an empty value from one left out, which the strings alone
  // cannot.
  bool levelsGiven = false, captureGiven = false;
};

// Runs one of two modes and returns the exit status: a person playing in a window, or the bot. The
// caller has already rejected options that belong to the other mode.
int play(PlayRequest& request) {
  AutoplayOptions& ao = request.ao;
  const bool autoplay = request.autoplay, headless = request.headless;
  const int width = request.width, height = request.height, frames = request.frames;
  const std::string& screenshot = request.screenshot;
  if (!autoplay) {
    // Checked before a Host is made, so nothing is loaded when nobody could play.
    if (headless || !engine::displayAvailable()) {
      std::fputs(
          "pelmora play: there is no display to play on (no DISPLAY or WAYLAND_DISPLAY, or --headless).\n"
          "Watch the bot instead: pelmora --headless --autoplay --levels 3 --capture frames\n",
          stderr);
      return kExitUsage;
    }
    HostOptions ho;
    ho.width = width;
    ho.height = height;
    Host host(ho);
    loadGameScene(host.world());
    int ran = 0;
    // The callback answers whether to go on: with frames at 3 it says true, true, false, and with
    // 0 it asks for no stop.
    host.run([&] { return frames == 0 || ++ran < frames; });
    // The capture has to come after the loop, to show the last frame, and before host goes out of
    // scope with its world.
    if (!screenshot.empty()) {
      host.capture(screenshot);
      std::optional<int> panel = visiblePanel();
      std::printf("screenshot of the %s panel (%s, %dx%d) written to %s\n",
                  panel ? stepName(static_cast<GameStep>(*panel)) : "no",
                  host.headless() ? "headless" : "window", host.screenWidth(), host.screenHeight(),
                  screenshot.c_str());
    }
    return progressSavedStatus("play");
  }

  // From here on the bot plays.
  ao.headless = headless;
  ao.width = width;
  ao.height = height;
  // One level takes seconds; a longer run shows how far it has got.
  std::optional<ProgressBar> bar;
  // For a single level bar stays empty, so each use below tests it first.
  if (ao.levels > 1) bar.emplace(ao.levels, "levels won");
  int won = 0;
  // The callback holds references to bar and won, which are locals, while ao belongs to the
  // request and outlives them. It must therefore not be called once play has returned.
  ao.onLevel = [&](const LevelReport& r) {
    // The bar is taken off before the line is printed and drawn again after it, so the two do not
    // mix on the terminal.
    if (bar) bar->clear();
    std::printf("%s\n", r.line().c_str());
    std::fflush(stdout);
    // Only won levels move the bar; a lost one still prints its line.
    if (r.result == GameStep::Success) ++won;
    if (bar) bar->update(won);
  };
  AutoplayResult result = runAutoplay(ao);
  if (bar) bar->clear();
  if (ao.captureDir)
    std::printf("%zu frames written to %s\n", result.captures.size(), ao.captureDir->string().c_str());
  std::printf(
      "%zu levels played in %llu frames; objects beside the stage: %zu after the first level, %zu at the "
      "end\n",
      result.reports.size(), static_cast<unsigned long long>(result.frames), result.objectsAfterFirstLevel,
      result.objectsAtEnd);
  // The order ranks the outcomes: a bot that stopped comes first, then trouble with saved
  // progress, and only then whether every level was won.
  if (!result.problem.empty()) {
    std::fprintf(stderr, "pelmora play: autoplay stopped: %s\n", result.problem.c_str());
    return kExitFailure;
  }
  if (const int status = progressSavedStatus("play")) return status;
  return result.allWon() ? kExitOk : kExitNo;
}

// Only declares the options. Rules that span several of them wait for the returned action, which
// runs when the whole command line has been read.
Action definePlay(CLI::App& cli) {
  cli.description(
      "Plays the game in a resizable window (540x960 unless --size says otherwise). Hold the mouse\n"
      "button, a finger or Space to dive, let go to rise. Page Up / Page Down / Home: next level,\n"
      "previous level, this level again. Progress is kept in the persistent data folder\n"
      "($PELMORA_DATA_DIR, else $XDG_DATA_HOME/pelmora, else ~/.local/share/pelmora).\n"
      "\n"
      "With --autoplay a bot plays instead: it taps to start, holds and releases the pointer on a\n"
      "plan from the level solver and presses the result panels' buttons, printing\n"
      "'level L: Success, coins C, frames F' per level. It starts at the level the saved progress\n"
      "is at (level 0 for a new player) and plays until --levels N levels are won; exit status 1\n"
      "when a level was lost, 3 when the bot could not go on.");
  // Shared, because the parser writes through references into the request after this function has
  // returned. The lambdas hold copies of the pointer and keep it alive.
  auto r = std::make_shared<PlayRequest>();
  cli.add_flag("--headless", r->headless, "no window (SDL's offscreen driver); needs --autoplay");
  cli.add_flag("--autoplay", r->autoplay, "a bot plays (see above)");
  cli.add_option_function<std::string>(
         "--levels",
         [r](const std::string& v) {
           r->levels = v;
           r->levelsGiven = true;
         },
         "with --autoplay: how many levels to win, a count N (default 1); the bot starts at the saved level")
      ->type_name("N");
  cli.add_option_function<std::string>(
         "--capture",
         [r](const std::string& v) {
           r->capture = v;
           r->captureGiven = true;
         },
         "with --autoplay: write frames as PNG, each panel as it appears (levelL_Ready.png, ...) and every "
         "--capture-every frames (frameN.png)")
      ->type_name("DIR");
  addIntOption(cli, "--capture-every", r->ao.captureEvery, 0, 1000000,
               "with --capture: frames between captures (default 30, 0 = panels only)");
  cli.add_flag("--fail-first", r->ao.bot.failFirst,
               "with --autoplay: the first attempt dives into a trap on purpose, then restarts");
  // The {false} makes the flag store false when given, so render turns off without a second
  // variable.
  cli.add_flag("--no-render{false}", r->ao.render, "with --headless --autoplay: draw nothing (fastest)");
  addIntOption(
      cli, "--pause-at", r->ao.bot.pauseAtFrame, 1, 1000000,
      "with --autoplay: the first run pauses (back key) N frames in, shows the PAUSED window, goes on");
  addSizeOption(cli, r->width, r->height, "window or screen size in pixels");
  addIntOption(cli, "--frames", r->frames, 1, 100000000, "without --autoplay: quit after N frames");
  cli.add_option("--screenshot", r->screenshot,
                 "without --autoplay: write the last frame as a PNG on the way out")
      ->type_name("FILE");
  return [r] {
    AutoplayOptions& ao = r->ao;
    const bool levelsGiven = r->levelsGiven;
    if (levelsGiven) {
      // The same --levels rule as every command; the bot cannot pick its first level, so only a
      // count (or a range from 0) says something here.
      auto range = parseLevelRange(r->levels, 99999);
      if (!range) throw UsageError("--levels wants a count N from 1 to 100000, got '" + r->levels + "'");
      // A range such as 3-5 would name a first level, which the bot cannot choose.
      if (range->first != 0)
        throw UsageError("--levels " + r->levels +
                         ": the bot starts at the saved level, so give a count N (the levels to win)");
      // Levels count from 0, so the highest level 99999 allows 100000 wins.
      ao.levels = range->count();
    }
    if (r->captureGiven) {
      // An empty folder name is refused here, since captureDir would otherwise count as set.
      if (r->capture.empty()) throw UsageError("--capture needs a folder");
      ao.captureDir = r->capture;
    }
    // Options without a given flag are recognised by having left their default: pauseAtFrame, for
    // one, accepts only 1 and up, so above 0 means it was given.
    if (!r->autoplay &&
        (levelsGiven || r->captureGiven || ao.bot.failFirst || !ao.render || ao.bot.pauseAtFrame > 0))
      throw UsageError(
          "options --levels, --capture, --fail-first, --pause-at and --no-render go with --autoplay");
    // Runs after the check above, so --no-render without --autoplay gets the message about
    // --autoplay instead.
    if (r->captureGiven && !ao.render) throw UsageError("--capture needs drawing; leave out --no-render");
    // The reverse case: these two are read only by the windowed branch of play, so with the bot
    // they would have no effect.
    if (r->autoplay && (r->frames > 0 || !r->screenshot.empty()))
      throw UsageError("options --frames and --screenshot go without --autoplay (use --capture)");
    return play(*r);
  };
}

}  // namespace

PELMORA_GAME_COMMAND("play", "play the game (the default command); --autoplay lets a bot play", definePlay);

}  // namespace app

}  // namespace pelmora
