/*
 * Plays levels by turning a solver's plan into pointer and key events and watching which panel is
 * visible. AutoplayRun creates the host, loads the scene and installs the bot as input source;
 * each frame() call then runs one host frame, takes pictures, collects new reports and decides
 * whether to go on. The bot moves through three phases: waiting on a panel, playing the run, and
 * clicking a result button. Its frame counter indexes both the planned holds and the predicted
 * positions, so the three must stay in step. A problem text, once set, ends the run.
 */
#include "app/Autoplay.h"

#include <cstdio>
#include <map>
#include <string>

#include "app/GameProbe.h"
#include "app/Host.h"
#include "engine/base/Errors.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GamePause.h"
#include "game/Player.h"
#include "game/StagePieces.h"
#include "game/UIMain.h"
#include "game/UITouchToStart.h"

namespace pelmora {

namespace app {

using engine::Vector2;
using engine::Vector3;

const char* stepName(GameStep s) {
  switch (s) {
    case GameStep::Ready:
      return "Ready";
    case GameStep::PlayGame:
      return "PlayGame";
    case GameStep::Fail:
      return "Fail";
    case GameStep::Success:
      return "Success";
  }
  return "?";
}

namespace {

// Panel numbers are GameStep values, which is what makes the casts here and in poll() valid. No
// visible panel counts as no result.
bool isResult(std::optional<int> panel) {
  return panel &&
         (*panel == static_cast<int>(GameStep::Fail) || *panel == static_cast<int>(GameStep::Success));
}

// The first active, interactable button of a panel.
engine::Button* buttonIn(engine::SceneObject& panel) {
  for (engine::Button* b : panel.getComponentsInChildren<engine::Button>())
    if (b->isInteractable()) return b;
  return nullptr;
}

// Exact on purpose of the plan check: there is no tolerance, so a difference in the last bit
// already makes poll() plan again.
bool samePosition(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

std::string LevelReport::line() const {
  return "level " + std::to_string(level) + ": " + stepName(result) + ", coins " + std::to_string(coins) +
         ", frames " + std::to_string(frames);
}

int progressSavedStatus(const char* command) {
  // The running game's data must reach the settings store before save() below, or the store would
  // write without it.
  if (GameData::CheckInstance()) GameData::instance()->SaveKeepingLevel();
  engine::SettingsStore& store = engine::SettingsStore::instance();
  if (store.save()) return 0;
  std::fprintf(stderr, "pelmora %s: progress could not be saved to %s: %s\n", command, store.file().c_str(),
               store.lastError().c_str());
  return kExitProgressNotSaved;
}

bool AutoplayResult::allWon() const {
  // A run that stopped before its first result is not a win. Nor is one with a failed attempt that
  // was won on the retry, because the Fail report stays in the list.
  if (!problem.empty() || reports.empty()) return false;
  for (const auto& r : reports)
    if (r.result != GameStep::Success) return false;
  return true;
}

int AutoplayBot::countCoins() const {
  int n = 0;
  const GameManager& gm = requireManager();
  for (engine::Transform* child : gm.laneRoot->transform().children()) {
    const engine::SceneObject& o = child->sceneObject();
    // Objects waiting to be destroyed can still be children of the lane root, so they are skipped.
    // The bot derives coins collected from two counts: 20 at the start and 8 at the result give
    // 12.
    if (!o.isDestroyRequested() && o.activeInHierarchy() && o.getComponent<Cash>()) ++n;
  }
  return n;
}

void AutoplayBot::press(engine::InputFrame& frame, Vector2 at) {
  // Remembered so that the matching release, and later holds in the same run, happen at the same
  // spot.
  pointer_ = at;
  frame.pointerDown(0, at);
  pressed_ = true;
}

void AutoplayBot::release(engine::InputFrame& frame) {
  // Lets callers release in any state without sending an up event that has no matching down.
  if (!pressed_) return;
  frame.pointerUp(0, pointer_);
  pressed_ = false;
}

// Replaces the plan from `frame` onwards. Both vectors are indexed by frame of the run, with the
// start tap at 0. On failure only problem_ is set and the old plan stays.
void AutoplayBot::plan(Vector3 from, int frame) {
  GameManager& gm = requireManager();
  Player& player = requirePlayer();
  StageModel stage = readStageModel(gm, player, level_);
  SwimmerModel model = swimmerModel(player);
  model.start = from;
  SolveOptions so;
  so.dt = options_.dt;
  so.seekTrap = options_.failFirst && reports_.empty();
  SolveResult found = solveStage(stage, model, so);
  // When a trap is sought, a schedule that does not win is what was asked for, so it is no
  // problem.
  if (!found.winnable && !so.seekTrap) {
    problem_ = "level " + std::to_string(level_) + " cannot be won from z " + std::to_string(from.z) +
               " (blocked by trap " + std::to_string(found.blockingTrap) + ")";
    return;
  }
  // Cuts off the old plan from this frame, or pads it with "not held" if it was shorter, so the
  // new schedule starts exactly at index `frame`.
  schedule_.resize(static_cast<std::size_t>(frame));
  schedule_.insert(schedule_.end(), found.schedule.begin(), found.schedule.end());
  ReplayResult replay = replaySchedule(stage, model, found.schedule, so);
  // The prediction is one entry longer than the schedule, as it holds positions before each frame.
  // Planning at frame 100 puts `from` at index 100 and the first replayed position, reached after
  // that frame, at 101.
  predicted_.resize(static_cast<std::size_t>(frame) + 1);
  predicted_[static_cast<std::size_t>(frame)] = from;
  predicted_.insert(predicted_.end(), replay.path.begin(), replay.path.end());
}

bool AutoplayBot::pausing(engine::InputFrame& frame) {
  // Escape goes up on the poll after it went down, so each press lasts one frame.
  if (escapeHeld_) {
    frame.keyUp(engine::KeyCode::Escape);
    escapeHeld_ = false;
  }
  // A frame in which no time passes moves nothing: the plan waits for the world.
  if (engine::World::require().time().deltaTime() > 0) return false;
  // Counts only polls with the pause showing, because the increment comes last in the condition.
  // With the default delay of 10, the tenth such poll presses Escape to resume.
  if (GamePause::instance && GamePause::instance->paused() &&
      ++pausedFrames_ >= std::max(2, options_.panelDelayFrames)) {
    frame.keyDown(engine::KeyCode::Escape);
    escapeHeld_ = true;
    pausedFrames_ = 0;
  }
  return true;
}

void AutoplayBot::poll(engine::InputFrame& frame) {
  if (!problem_.empty()) {
    // A stopped bot must not leave the pointer held down.
    release(frame);
    return;
  }
  const std::optional<int> shown = visiblePanel();
  if (shown != panel_) {
    panel_ = shown;
    // The poll that first sees a panel counts as 0, so a delay of 10 frames lets the press through
    // on the eleventh poll.
    panelFrames_ = 0;
  } else {
    ++panelFrames_;
  }

  switch (phase_) {
    case Phase::WaitPanel: {
      if (!panel_ || panelFrames_ < options_.panelDelayFrames || !UIMain::instance) return;
      engine::SceneObject& panel = *UIMain::instance->stepRoots[static_cast<std::size_t>(*panel_)];
      if (*panel_ == static_cast<int>(GameStep::Ready)) {
        auto areas = panel.getComponentsInChildren<UITouchToStart>();
        const engine::RectTransform* rect =
            areas.empty() ? nullptr : engine::RectTransform::of(areas[0]->sceneObject());
        std::optional<Vector2> at = rect ? screenCenter(*rect) : std::nullopt;
        if (!at) {
          problem_ = "the Ready panel has no touch-to-start area on the screen";
          return;
        }
        level_ = GameData::instance()->saveData.level;
        // Taken before the run starts, while no coin of it has been collected; the result is
        // measured against this.
        coinsAtStart_ = countCoins();
        frame_ = 0;
        schedule_.clear();
        predicted_.clear();
        plan(requirePlayer().transform().position(), 0);
        if (!problem_.empty()) return;
        press(frame, *at);
        // The tap itself needs a press even if the plan does not hold on frame 0. In that case
        // down and up go into the same input frame; otherwise the tap simply becomes the first
        // hold.
        if (schedule_.empty() || !schedule_[0]) release(frame);
        phase_ = Phase::Playing;
      } else if (isResult(panel_)) {
        engine::Button* button = buttonIn(panel);
        const engine::RectTransform* rect =
            button ? engine::RectTransform::of(button->sceneObject()) : nullptr;
        std::optional<Vector2> at = rect ? screenCenter(*rect) : std::nullopt;
        if (!at) {
          problem_ = "the " + panel.name() + " panel has no button on the screen";
          return;
        }
        press(frame, *at);
        phase_ = Phase::Pressing;
        waitFrames_ = 0;
      }
      return;
    }
    case Phase::Playing: {
      if (isResult(panel_)) {
        release(frame);
        LevelReport r;
        r.level = level_;
        r.result = static_cast<GameStep>(*panel_);
        r.coins = coinsAtStart_ - countCoins();
        r.frames = frame_;
        reports_.push_back(r);
        phase_ = Phase::WaitPanel;
        return;
      }
      // Must come before the counter: a frame in which the world stands still would otherwise use
      // up a schedule entry and put every later hold too early.
      if (pausing(frame)) return;
      ++frame_;
      if (options_.pauseAtFrame > 0 && !pausedOnce_ && frame_ == options_.pauseAtFrame) {
        frame.keyDown(engine::KeyCode::Escape);
        // pausedOnce_ is not cleared between levels, so the pause happens once in the bot's
        // lifetime. The key is let go by pausing() on the next poll.
        escapeHeld_ = pausedOnce_ = true;
      }
      Player& player = requirePlayer();
      if (player.live()) {
        const Vector3 at = player.transform().position();
        const auto k = static_cast<std::size_t>(frame_);
        // Compares the swimmer with the position expected before this frame. Running past the end
        // of the prediction also counts as off plan, since no holds are left to follow.
        if (k >= predicted_.size() || !samePosition(predicted_[k], at)) {
          ++replans_;
          plan(at, frame_);
          if (!problem_.empty()) return;
        }
        const bool held = k < schedule_.size() && schedule_[k];
        if (held && !pressed_) press(frame, pointer_);
        if (!held) release(frame);
      } else {
        release(frame);
      }
      return;
    }
    case Phase::Pressing: {
      if (pressed_) {
        // Button presses take two polls: down in WaitPanel, up here.
        release(frame);  // the click
        return;
      }
      if (!isResult(panel_)) {
        phase_ = Phase::WaitPanel;
        return;
      }
      // Waiting starts after the release; the 61st poll with a result panel still showing gives
      // up.
      if (++waitFrames_ > 60) problem_ = "the result panel's button did not respond";
      return;
    }
  }
}

/// Frames within which the game shows its first panel after loading.
constexpr std::uint64_t kStartupFrames = 30;

AutoplayRun::AutoplayRun(const AutoplayOptions& options) : options_(options) {
  HostOptions ho;
  ho.headless = options.headless;
  ho.render = options.render;
  ho.width = options.width;
  ho.height = options.height;
  // The host and the solver must step by the same time, or the predicted positions would drift
  // from the real ones and force replanning.
  ho.fixedDt = options.bot.dt;
  ho.frameTime = options.frameTime;
  host_ = std::make_unique<Host>(ho);
  // Errors the game logs while it starts: if no panel shows soon after, the game cannot be
  // played (a scene that is not wired up) and waiting out the level's frame budget is pointless.
  previousSink_ = engine::log::setSink([this](engine::LogLevel level, std::string_view text) {
    if (level == engine::LogLevel::Error && startupError_.empty()) startupError_ = text;
    previousSink_(level, text);
  });
  watchingStartup_ = true;
  loadGameScene(host_->world());
  bot_ = std::make_unique<AutoplayBot>(options.bot);
  host_->setInputSource(bot_.get());
  drawNext_ = options.render;  // the first frame
}

void AutoplayRun::stopWatchingStartup() {
  // Called from both frame() and the destructor; the flag makes sure the old sink, which is moved
  // out, is restored only once.
  if (!watchingStartup_) return;
  watchingStartup_ = false;
  engine::log::setSink(std::move(previousSink_));
}

AutoplayRun::~AutoplayRun() { stopWatchingStartup(); }

bool AutoplayRun::frame(bool draw) {
  if (done_) return false;
  // After the last win the bot still presses the next-level button, so the level reached is
  // saved; the run ends when the new level's Ready panel shows.
  if (won_ >= options_.levels && visiblePanel() == static_cast<int>(GameStep::Ready)) return finish();
  Host& host = *host_;
  AutoplayBot& bot = *bot_;
  const bool capturing = options_.captureDir && options_.render;
  const std::uint64_t n = host.frameCount();
  // Without captures the caller's wish decides. With them, only frames that will be pictured are
  // drawn: at captureEvery 30 these are frames 0, 30, 60 and so on, plus those marked by
  // drawNext_.
  draw = draw && options_.render &&
         (!capturing || drawNext_ || (options_.captureEvery > 0 && n % options_.captureEvery == 0));
  if (!host.frame(draw)) {
    result_.problem = "the window was closed";
    return finish();
  }
  ++sinceLevel_;
  const std::optional<int> panel = visiblePanel();
  if (watchingStartup_ && (panel || host.frameCount() >= kStartupFrames)) {
    stopWatchingStartup();
    // An error alone does not stop the run: if a panel appeared, the game is playable and the
    // message is ignored.
    if (!panel && !startupError_.empty()) {
      result_.problem = "the game did not start: " + startupError_;
      return finish();
    }
  }
  if (capturing && draw) {
    std::filesystem::path file;
    if (drawNext_ && panel) {
      // A level played again after a fail shows its panels again: number the repeats rather
      // than write over the first pictures.
      const bool paused = GamePause::instance && GamePause::instance->paused();
      std::string name = "level" + std::to_string(GameData::instance()->saveData.level) + "_" +
                         (paused ? "Paused" : stepName(static_cast<GameStep>(*panel)));
      if (const int seen = ++panelShots_[name]; seen > 1) name += "_" + std::to_string(seen);
      file = *options_.captureDir / (name + ".png");
    } else {
      file = *options_.captureDir / ("frame" + std::to_string(n) + ".png");
    }
    host.capture(file);
    result_.captures.push_back(file);
  }
  // A panel that just appeared is drawn (and captured) on the next frame; the panel of the
  // first frame is already in that frame's picture.
  const bool paused = GamePause::instance && GamePause::instance->paused();
  // The pause is tested separately because it is tracked by GamePause, not by the panel number.
  // Comparing with the last frame marks only its start, so one pause asks for one extra picture.
  drawNext_ = (panel != lastPanel_ && panel.has_value() && n > 0) || (paused && !lastPaused_);
  lastPanel_ = panel;
  lastPaused_ = paused;

  // reported_ remembers how far the bot's list has been read, so each report is counted and passed
  // to onLevel once.
  while (reported_ < bot.reports().size()) {
    const LevelReport& r = bot.reports()[reported_++];
    result_.reports.push_back(r);
    if (options_.onLevel) options_.onLevel(r);
    if (r.result == GameStep::Success) ++won_;
    if (result_.reports.size() == 1) result_.objectsAfterFirstLevel = objectsBesideStage(host.world());
    result_.objectsAtEnd = objectsBesideStage(host.world());
    sinceLevel_ = 0;
    // Looks at the last two reports: two losses on the same level stop the run, while a loss
    // followed by a win goes on.
    if (r.result != GameStep::Success && bot.reports().size() >= 2 &&
        bot.reports()[bot.reports().size() - 2].result != GameStep::Success &&
        bot.reports()[bot.reports().size() - 2].level == r.level) {
      result_.problem = "level " + std::to_string(r.level) + " failed twice in a row";
    }
  }
  // Checked after the loop, so the report that caused the stop is already in the result.
  if (!result_.problem.empty()) return finish();
  if (!bot.problem().empty()) {
    result_.problem = bot.problem();
    return finish();
  }
  // Counts every host frame since the last report, including panel waits and pauses, unlike
  // LevelReport::frames. The default limit is 60 * 180 = 10800, so frame 10801 without a result
  // ends the run.
  if (sinceLevel_ > options_.maxFramesPerLevel) {
    result_.problem = "no result after " + std::to_string(sinceLevel_) + " frames";
    return finish();
  }
  return true;
}

// Fills in the totals, which are not kept up to date during the run, and returns false so that
// frame() can pass it straight on.
bool AutoplayRun::finish() {
  done_ = true;
  result_.frames = host_->frameCount();
  result_.replans = bot_->replans();
  return false;
}

AutoplayResult runAutoplay(const AutoplayOptions& options) {
  AutoplayRun run(options);
  while (run.frame()) {
  }
  return run.result();
}

}  // namespace app

}  // namespace pelmora
