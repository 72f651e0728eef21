// The autoplay bot: plays the real game through its real input. It reads the stage the lane root
// holds, plans the holds with the level solver (re-planning if the swimmer is ever not where the
// plan says), taps the start area, holds and releases the pointer frame by frame, and presses
// the result panels' buttons at their screen positions. runAutoplay drives a Host with it and
// reports each level.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/Command.h"
#include "app/LevelSolver.h"
#include "engine/base/Log.h"
#include "engine/input/InputSource.h"
#include "engine/math/Vector2.h"
#include "game/GameStep.h"

namespace pelmora {

namespace app {

class Host;

/// "Ready", "PlayGame", "Fail", "Success".
const char* stepName(GameStep step);

struct LevelReport {
  int level = 0;
  GameStep result = GameStep::Fail;
  int coins = 0;
  /// Frames from the start tap to the result panel.
  int frames = 0;
  /// "level 0: Success, coins 12, frames 1234"
  std::string line() const;
};

struct BotOptions {
  /// Frames to wait on a panel before pressing (so captures show it; players take a moment too).
  int panelDelayFrames = 10;
  /// The first attempt dives into a trap on purpose (to see the Fail panel and the restart).
  bool failFirst = false;
  float dt = 1.0f / 60;
  /// When above 0: in its first run the bot presses the back key on this frame, waits on the
  /// PAUSED window for panelDelayFrames frames and presses it again to go on.
  int pauseAtFrame = 0;
};

class AutoplayBot final : public engine::InputSource {
 public:
  explicit AutoplayBot(BotOptions options = {}) : options_(options) {}

  void poll(engine::InputFrame& frame) override;

  /// Levels finished so far (one report per Fail or Success panel seen).
  const std::vector<LevelReport>& reports() const { return reports_; }
  /// Set when the bot cannot go on (a button that does not respond, a plan that does not exist).
  const std::string& problem() const { return problem_; }
  /// Times the swimmer was not where the plan said and the bot planned again.
  int replans() const { return replans_; }
  /// The panel shown as of the last poll.
  std::optional<int> panel() const { return panel_; }

 private:
  enum class Phase { WaitPanel, Playing, Pressing };
  void plan(engine::Vector3 from, int frame);
  void press(engine::InputFrame& frame, engine::Vector2 at);
  void release(engine::InputFrame& frame);
  /// The pause of the first run: true while the world stands still (the frame is not the run's).
  bool pausing(engine::InputFrame& frame);
  int countCoins() const;

  BotOptions options_;
  Phase phase_ = Phase::WaitPanel;
  std::optional<int> panel_;
  int panelFrames_ = 0;
  int waitFrames_ = 0;
  bool pressed_ = false;
  engine::Vector2 pointer_;
  // The run being played.
  int level_ = 0, coinsAtStart_ = 0, frame_ = 0, replans_ = 0;
  std::vector<bool> schedule_;
  std::vector<engine::Vector3> predicted_;  // position expected before each frame
  std::vector<LevelReport> reports_;
  std::string problem_;
  bool pausedOnce_ = false, escapeHeld_ = false;
  int pausedFrames_ = 0;
};

struct AutoplayOptions {
  int levels = 1;
  bool headless = true;
  int width = 540, height = 960;
  /// False: no window and no drawing at all (fastest; nothing can be captured).
  bool render = true;
  std::optional<std::filesystem::path> captureDir;
  /// Also capture every this many frames (0: only the panels).
  int captureEvery = 30;
  BotOptions bot;
  /// The display's frame times (see HostOptions::frameTime); the bot's own step otherwise.
  std::function<double()> frameTime;
  /// Gives up when one level takes longer than this.
  int maxFramesPerLevel = 60 * 180;
  std::function<void(const LevelReport&)> onLevel;
};

struct AutoplayResult {
  std::vector<LevelReport> reports;
  /// Every picture written, in order, each a file of its own (a panel shown again after a fail
  /// is numbered: "level0_Ready_2.png").
  std::vector<std::filesystem::path> captures;
  std::string problem;  // empty unless the bot had to stop
  /// Times the swimmer was not where the solver predicted (0 when game and solver agree).
  int replans = 0;
  std::uint64_t frames = 0;
  /// Live objects beside the stage when the first level's result showed, and at the last one
  /// (leak check; see objectsBesideStage).
  std::size_t objectsAfterFirstLevel = 0, objectsAtEnd = 0;
  bool allWon() const;
};

/// Exit status of a command that could not save the player's progress.
inline constexpr int kExitProgressNotSaved = kExitFailure;

/// Keeps the coins of a run left unfinished (a quit by Ctrl+Q, Escape on the start screen or the
/// window's close button) with the level as last stored, then has the settings store write what
/// it could not write before. 0 when it now holds all progress; else prints "<command>: progress could not be
/// saved to <file>: <why>" (a failed write, another game holding the data folder) and returns
/// kExitProgressNotSaved.
int progressSavedStatus(const char* command);

/// Loads Scenes/Game in a new host and lets the bot play until `levels` levels are won (a failed
/// attempt is reported and retried once at most). Frames go to captureDir when set.
AutoplayResult runAutoplay(const AutoplayOptions& options);

/// runAutoplay one frame at a time, for hosts whose frames are driven from outside (the
/// browser's frame callback).
class AutoplayRun {
 public:
  explicit AutoplayRun(const AutoplayOptions& options);
  ~AutoplayRun();
  AutoplayRun(const AutoplayRun&) = delete;
  AutoplayRun& operator=(const AutoplayRun&) = delete;

  /// Runs one frame; false once the run is over (every level won, or a problem). With `draw`
  /// false the frame runs all game logic but nothing reaches the screen (nor a capture).
  bool frame(bool draw = true);
  bool done() const { return done_; }
  /// Complete once done().
  const AutoplayResult& result() const { return result_; }
  Host& host() { return *host_; }

 private:
  bool finish();
  void stopWatchingStartup();

  AutoplayOptions options_;
  std::unique_ptr<Host> host_;
  std::unique_ptr<AutoplayBot> bot_;
  AutoplayResult result_;
  std::optional<int> lastPanel_;
  bool lastPaused_ = false;
  bool drawNext_ = false;
  std::map<std::string, int> panelShots_;  // panel pictures taken, by name
  bool done_ = false;
  // While the game starts, the first error it logs (see frame()); the sink it replaced.
  bool watchingStartup_ = false;
  std::string startupError_;
  engine::LogSink previousSink_;
  std::size_t reported_ = 0;
  int won_ = 0;
  int sinceLevel_ = 0;
};

}  // namespace app

}  // namespace pelmora
