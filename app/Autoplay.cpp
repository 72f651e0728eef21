#include "app/Autoplay.h"

#include <cstdio>

#include "app/GameProbe.h"
#include "app/Host.h"
#include "engine/core/Errors.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/Player.h"
#include "game/StagePieces.h"
#include "game/UIMain.h"
#include "game/UITouchToStart.h"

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

bool samePosition(Vector3 a, Vector3 b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

}  // namespace

std::string LevelReport::line() const {
  return "level " + std::to_string(level) + ": " + stepName(result) + ", coins " + std::to_string(coins) +
         ", frames " + std::to_string(frames);
}

bool AutoplayResult::allWon() const {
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
    if (!o.isDestroyRequested() && o.activeInHierarchy() && o.getComponent<Cash>()) ++n;
  }
  return n;
}

void AutoplayBot::press(engine::InputFrame& frame, Vector2 at) {
  pointer_ = at;
  frame.pointerDown(0, at);
  pressed_ = true;
}

void AutoplayBot::release(engine::InputFrame& frame) {
  if (!pressed_) return;
  frame.pointerUp(0, pointer_);
  pressed_ = false;
}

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
  if (!found.winnable && !so.seekTrap) {
    problem_ = "level " + std::to_string(level_) + " cannot be won from z " + std::to_string(from.z) +
               " (blocked by trap " + std::to_string(found.blockingTrap) + ")";
    return;
  }
  schedule_.resize(static_cast<std::size_t>(frame));
  schedule_.insert(schedule_.end(), found.schedule.begin(), found.schedule.end());
  ReplayResult replay = replaySchedule(stage, model, found.schedule, so);
  predicted_.resize(static_cast<std::size_t>(frame) + 1);
  predicted_[static_cast<std::size_t>(frame)] = from;
  predicted_.insert(predicted_.end(), replay.path.begin(), replay.path.end());
}

void AutoplayBot::poll(engine::InputFrame& frame) {
  if (!problem_.empty()) {
    release(frame);
    return;
  }
  const std::optional<int> shown = visiblePanel();
  if (shown != panel_) {
    panel_ = shown;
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
        coinsAtStart_ = countCoins();
        frame_ = 0;
        schedule_.clear();
        predicted_.clear();
        plan(requirePlayer().transform().position(), 0);
        if (!problem_.empty()) return;
        press(frame, *at);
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
      ++frame_;
      Player& player = requirePlayer();
      if (player.live()) {
        const Vector3 at = player.transform().position();
        const auto k = static_cast<std::size_t>(frame_);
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
        release(frame);  // the click
        return;
      }
      if (!isResult(panel_)) {
        phase_ = Phase::WaitPanel;
        return;
      }
      if (++waitFrames_ > 60) problem_ = "the result panel's button did not respond";
      return;
    }
  }
}

/// Frames within which the game shows its first panel after loading.
constexpr std::uint64_t kStartupFrames = 30;

AutoplayResult runAutoplay(const AutoplayOptions& options) {
  AutoplayResult result;
  HostOptions ho;
  ho.headless = options.headless;
  ho.render = options.render;
  ho.width = options.width;
  ho.height = options.height;
  ho.fixedDt = options.bot.dt;
  Host host(ho);
  // Errors the game logs while it starts: if no panel shows soon after, the game cannot be
  // played (a scene that is not wired up) and waiting out the level's frame budget is pointless.
  std::string startupError;
  bool starting = true;
  struct StartupWatch {
    engine::LogSink previous;
    ~StartupWatch() { engine::log::setSink(std::move(previous)); }
  } watch;
  watch.previous = engine::log::setSink([&](engine::LogLevel level, std::string_view text) {
    if (starting && level == engine::LogLevel::Error && startupError.empty()) startupError = text;
    watch.previous(level, text);
  });
  loadGameScene(host.world());
  AutoplayBot bot(options.bot);
  host.setInputSource(&bot);

  std::optional<int> lastPanel;
  bool drawNext = options.render;  // the first frame
  std::size_t reported = 0;
  int won = 0;
  int sinceLevel = 0;
  const bool capturing = options.captureDir && options.render;
  // After the last win the bot still presses the next-level button, so the level reached is
  // saved; the run ends when the new level's Ready panel shows.
  while (won < options.levels || visiblePanel() != static_cast<int>(GameStep::Ready)) {
    const std::uint64_t n = host.frameCount();
    const bool draw = options.render &&
                      (!capturing || drawNext || (options.captureEvery > 0 && n % options.captureEvery == 0));
    if (!host.frame(draw)) {
      result.problem = "the window was closed";
      break;
    }
    ++sinceLevel;
    const std::optional<int> panel = visiblePanel();
    if (starting && (panel || host.frameCount() >= kStartupFrames)) {
      starting = false;
      if (!panel && !startupError.empty()) {
        result.problem = "the game did not start: " + startupError;
        break;
      }
    }
    if (capturing && draw) {
      std::filesystem::path file;
      if (drawNext && panel)
        file = *options.captureDir / ("level" + std::to_string(GameData::instance()->saveData.level) + "_" +
                                      stepName(static_cast<GameStep>(*panel)) + ".png");
      else
        file = *options.captureDir / ("frame" + std::to_string(n) + ".png");
      host.capture(file);
      result.captures.push_back(file);
    }
    // A panel that just appeared is drawn (and captured) on the next frame.
    drawNext = panel != lastPanel && panel.has_value();
    lastPanel = panel;

    while (reported < bot.reports().size()) {
      const LevelReport& r = bot.reports()[reported++];
      result.reports.push_back(r);
      if (options.onLevel) options.onLevel(r);
      if (r.result == GameStep::Success) ++won;
      if (result.reports.size() == 1) result.objectsAfterFirstLevel = objectsBesideStage(host.world());
      result.objectsAtEnd = objectsBesideStage(host.world());
      sinceLevel = 0;
      if (r.result != GameStep::Success && bot.reports().size() >= 2 &&
          bot.reports()[bot.reports().size() - 2].result != GameStep::Success &&
          bot.reports()[bot.reports().size() - 2].level == r.level) {
        result.problem = "level " + std::to_string(r.level) + " failed twice in a row";
      }
    }
    if (!result.problem.empty()) break;
    if (!bot.problem().empty()) {
      result.problem = bot.problem();
      break;
    }
    if (sinceLevel > options.maxFramesPerLevel) {
      result.problem = "no result after " + std::to_string(sinceLevel) + " frames";
      break;
    }
  }
  result.frames = host.frameCount();
  result.replans = bot.replans();
  return result;
}

}  // namespace app
