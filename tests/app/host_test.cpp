// The host's frame loop: a fixed logic step whatever the display rate, and the pause a player
// meets (a window out of sight, the back key, the HUD button) with the PAUSED window's ways out.
#include "app/Host.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/Autoplay.h"
#include "app/GameProbe.h"
#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/Collider.h"
#include "engine/platform/Application.h"
#include "engine/platform/SettingsStore.h"
#include "engine/ui/RectTransform.h"
#include "game/GameData.h"
#include "game/GameManager.h"
#include "game/GamePause.h"
#include "game/Player.h"
#include "game/UIHoldHint.h"
#include "ui/UIWindowBase.h"
#include "ui/UIWindowManager.h"

using namespace pelmora;

namespace {

namespace fs = std::filesystem;

// Gives each test its own empty data root, named after the test, and reloads the settings once
// that root is in place. Leftovers of an interrupted run are removed first. The root is an
// optional so that TearDown can end it before the directory goes.
class HostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("pelmora-host-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    root_.emplace(dir_);
    engine::SettingsStore::instance().reload();
  }
  void TearDown() override {
    root_.reset();
    fs::remove_all(dir_);
  }
  fs::path dir_;
  std::optional<engine::ScopedDataRoot> root_;
};

// Every contact the swimmer starts, with the logic frame it starts on.
struct ContactLog final : engine::Component {
  // Not owned, and used without a null check: it must be set before the first contact, as
  // playThreeLevels does before its first frame.
  std::vector<std::string>* out = nullptr;
  void onTriggerEnter(engine::Collider& other) override {
    // std::to_string writes six decimals, so a z of 30.5 reads "30.500000" and comparing two logs
    // compares positions to that precision.
    out->push_back(std::to_string(world().time().frameCount()) + " " + other.sceneObject().name() + " at " +
                   std::to_string(transform().position().z));
  }
};

// What a playthrough leaves behind for comparison. It holds plain values, so it can be compared
// after the run that filled it is gone.
struct Played {
  std::vector<std::string> contacts, reports;
  std::string problem;
  int replans = 0;
};

// From level 0 each time: a new player.
Played playThreeLevels(std::function<double()> frameTime) {
  // The stored progress has to be cleared before the run is created, or a second playthrough would
  // not start from the same state as the first.
  engine::SettingsStore::instance().deleteAll();
  app::AutoplayOptions o;
  o.levels = 3;
  o.render = false;
  o.bot.panelDelayFrames = 2;
  o.frameTime = std::move(frameTime);
  // Declared before the run, so it is destroyed after it: the ContactLog in the run's scene writes
  // into p.contacts through a pointer.
  Played p;
  app::AutoplayRun run(o);
  ContactLog& log = app::requirePlayer().sceneObject().addComponent<ContactLog>();
  log.out = &p.contacts;
  while (run.frame()) {
  }
  for (const auto& r : run.result().reports) p.reports.push_back(r.line());
  p.problem = run.result().problem;
  p.replans = run.result().replans;
  return p;
}

TEST_F(HostTest, OneHoldScheduleGivesTheSameContactsOnTheSameLogicFramesAtEveryDisplayRate) {
  // Levels 0 to 2: no hold at all, short dives, and one unbroken long hold.
  const Played at60 = playThreeLevels([] { return 1.0 / 60; });
  ASSERT_EQ(at60.problem, "");
  ASSERT_EQ(at60.reports.size(), 3u);
  // Guards the comparisons below: with hardly any contacts logged, equal logs would prove little.
  ASSERT_GT(at60.contacts.size(), 10u);
  EXPECT_EQ(at60.replans, 0);

  std::mt19937 rng(7);
  // Frame times from 2 to 45 ms. At 60 steps a second that is 0.12 to 2.7 steps a frame, so some
  // frames run no step and others run several. The fixed seed repeats the same sequence in each
  // test run.
  std::uniform_real_distribution<double> jitter(0.002, 0.045);
  const struct {
    const char* name;
    std::function<double()> frameTime;
  } displays[] = {
      {"30 Hz", [] { return 1.0 / 30; }},        {"90 Hz", [] { return 1.0 / 90; }},
      {"120 Hz", [] { return 1.0 / 120; }},      {"144 Hz", [] { return 1.0 / 144; }},
      {"jittered", [&] { return jitter(rng); }},
  };
  for (const auto& d : displays) {
    SCOPED_TRACE(d.name);
    const Played p = playThreeLevels(d.frameTime);
    EXPECT_EQ(p.problem, "");
    EXPECT_EQ(p.reports, at60.reports);
    EXPECT_EQ(p.contacts, at60.contacts);
    EXPECT_EQ(p.replans, 0);
  }
}

TEST_F(HostTest, FrameTimesBecomeWholeLogicStepsAndTheRemainderCarriesOver) {
  const struct {
    double frameTime;
    int frames;
    std::uint64_t logicSteps;
  } cases[] = {
      {1.0 / 60, 600, 600}, {1.0 / 30, 300, 600}, {1.0 / 144, 1440, 600}, {1.0 / 90, 900, 600}, {0.25, 4, 60},
  };
  // The expected count is frameTime * frames * 60: 1440 frames of 1/144 s are 10 s, so 600 steps,
  // and 4 frames of 0.25 s are 1 s, so 60 steps, 15 in each frame. Repeated adding of such
  // fractions rounds, yet no step may be lost or gained by it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frameTime);
    app::HostOptions o;
    o.render = false;
    o.frameTime = [&] { return c.frameTime; };
    app::Host host(o);
    for (int i = 0; i < c.frames; ++i) host.frame();
    EXPECT_EQ(host.logicFrameCount(), c.logicSteps);
    EXPECT_EQ(host.world().time().frameCount(), c.logicSteps);
    // The step length the game sees stays 1/60 s, even when a frame runs 15 steps or none.
    EXPECT_FLOAT_EQ(host.world().time().deltaTime(), 1.0f / 60);
  }
}

// Reads the file as raw bytes, so two pictures compare equal when their files are identical byte
// for byte.
std::vector<std::uint8_t> fileBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST_F(HostTest, AFrameWithNoLogicStepShowsTheLatestStepAgain) {
  app::HostOptions o;
  o.headless = true;
  o.width = 54;
  o.height = 96;
  o.frameTime = [] { return 1.0 / 144; };
  app::Host host(o);
  app::loadGameScene(host.world());
  for (int i = 0; i < 20; ++i) host.frame();
  // Find a frame that runs a step followed by one that runs none.
  std::uint64_t steps = host.logicFrameCount();
  while (true) {
    host.frame();
    const std::uint64_t now = host.logicFrameCount();
    const bool stepped = now != steps;
    steps = now;
    // A frame of 1/144 s adds 60/144, about 0.42 of a step. Just after a step the remainder is
    // below 0.42, so the next frame brings it to at most 0.84 and runs no step: the pair looked
    // for turns up at the first frame that steps.
    if (!stepped) continue;
    host.capture(dir_ / "stepped.png");
    const int drawn = host.window().renderer().drawCallCount();
    host.window().renderer().beginFrame();  // counts from 0: whatever the next frame draws
    host.frame();
    if (host.logicFrameCount() != steps) continue;
    // The same number of draw calls shows that the frame without a step draws the whole scene
    // again instead of leaving the window as it was.
    EXPECT_EQ(host.window().renderer().drawCallCount(), drawn);
    break;
  }
  host.capture(dir_ / "again.png");
  EXPECT_EQ(fileBytes(dir_ / "again.png"), fileBytes(dir_ / "stepped.png"));
}

// A logic-only host on the game scene with a clock the test sets; events go in as the window
// would send them.
class PauseTest : public HostTest {
 public:
  // The base SetUp comes first so that the host starts on the fresh data root and settings. The
  // frame time is read through the fixture at each frame, so a test can change nextFrameTime
  // between frames. TearDown undoes this in reverse: the host goes before the data root, and the
  // platform, which is global, is reset.
  void SetUp() override {
    HostTest::SetUp();
    engine::Application::setPlatform(engine::RuntimePlatform::LinuxPlayer);
    app::HostOptions o;
    o.render = false;
    o.frameTime = [this] { return nextFrameTime; };
    host.emplace(o);
    app::loadGameScene(host->world());
    frames(2);
  }
  void TearDown() override {
    host.reset();
    engine::Application::resetPlatform();
    HostTest::TearDown();
  }

  void suspend() {
    engine::PlatformEvent e;
    e.type = engine::PlatformEventType::Suspend;
    host->handle(e);
  }
  bool frames(int n) {
    bool going = true;
    // frame() stands on the left of && so that it still runs after an earlier frame returned
    // false; the other way round the remaining frames would be skipped.
    for (int i = 0; i < n; ++i) going = host->frame() && going;
    return going;
  }
  // With nextFrameTime at 1/60 a frame is one logic step, so frameCount is also the number of
  // steps the run has made.
  void startRun(int frameCount) {
    GameManager::instance->SetGameStep(GameStep::PlayGame);
    frames(frameCount);
  }
  // Sends one edge of a key press. Callers run a frame between down and up, so that the game has a
  // frame in which the key is held.
  void key(std::string_view name, bool down = true) {
    engine::PlatformEvent e;
    e.type = down ? engine::PlatformEventType::KeyDown : engine::PlatformEventType::KeyUp;
    e.key = name;
    host->handle(e);
  }
  void pointer(engine::Vector2 at, bool down) {
    engine::PlatformEvent e;
    e.type = down ? engine::PlatformEventType::PointerDown : engine::PlatformEventType::PointerUp;
    e.position = at;
    host->handle(e);
  }
  engine::SceneObject& pauseButton() { return *GamePause::instance->pauseButton; }
  // Gives null for a path that is not in the PAUSED window; tapOn turns that into a test failure.
  engine::SceneObject* windowPart(const char* path) {
    engine::Transform* t = GamePause::instance->pausedWindow->transform().find(path);
    return t ? &t->sceneObject() : nullptr;
  }
  // Presses and releases at the centre of the object with a frame after each, so the tap has taken
  // effect on return and two frames have passed. A failed ASSERT here leaves this helper, not the
  // calling test.
  void tapOn(engine::SceneObject* o) {
    ASSERT_NE(o, nullptr);
    std::optional<engine::Vector2> at = app::screenCenter(*o->getComponent<engine::RectTransform>());
    ASSERT_TRUE(at);
    pointer(*at, true);
    frames(1);
    pointer(*at, false);
    frames(1);
  }
  bool windowOpen() const { return GamePause::instance->pausedWindow->sceneObject().activeSelf(); }
  Player& player() { return app::requirePlayer(); }

  double nextFrameTime = 1.0 / 60;
  std::optional<app::Host> host;
};

TEST_F(PauseTest, EachWayOfPausingStopsTheRunUntilThePlayerGoesOn) {
  const struct {
    const char* name;
    std::function<void(PauseTest&)> pause;
  } ways[] = {
      {"the window goes out of sight", [](PauseTest& t) { t.suspend(); }},
      {"the back key",
       [](PauseTest& t) {
         t.key("Escape");
         t.frames(1);
         t.key("Escape", false);
       }},
      {"the HUD's pause button",
       [](PauseTest& t) {
         engine::SceneObject& button = t.pauseButton();
         ASSERT_TRUE(button.activeInHierarchy());
         const auto at = app::screenCenter(*button.getComponent<engine::RectTransform>());
         t.pointer(*at, true);
         t.frames(1);
         t.pointer(*at, false);
       }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.name);
    startRun(40);
    ASSERT_TRUE(player().live());
    way.pause(*this);
    // Taken before another frame runs, so the 10 s frame that follows is checked as well: it would
    // be worth 600 steps if the time away counted.
    const engine::Vector3 at = player().transform().position();
    const int frame = player().runFrame();
    const double gameTime = host->world().time().timeAsDouble();

    // Ten seconds away, then five on the PAUSED window.
    nextFrameTime = 10.0;
    frames(1);
    nextFrameTime = 1.0 / 60;
    frames(300);
    EXPECT_TRUE(windowOpen());
    EXPECT_EQ(player().transform().position(), at);
    EXPECT_EQ(player().runFrame(), frame);
    EXPECT_EQ(host->world().time().timeAsDouble(), gameTime);
    EXPECT_TRUE(player().live());
    // Still one window after 301 frames: the pause does not open a further one while it lasts.
    EXPECT_EQ(UIWindowManager::instance()->Count(), 1);
    // Coming back to the window does not resume by itself.
    engine::SceneObject* hud = &pauseButton();
    EXPECT_FALSE(hud->activeSelf());

    tapOn(windowPart("ContinueButton"));
    EXPECT_FALSE(windowOpen());
    EXPECT_EQ(UIWindowManager::instance()->Count(), 0);
    EXPECT_TRUE(hud->activeSelf());
    // Read after the tap, whose two frames may already have moved the run on; from here ten frames
    // must give ten run frames.
    const int resumed = player().runFrame();
    frames(10);
    EXPECT_EQ(player().runFrame(), resumed + 10);
    EXPECT_GT(player().transform().position().z, at.z);
    // Ends this run so that the next way of pausing starts a new one.
    GameManager::instance->SetGameStep(GameStep::Ready);
  }
}

TEST_F(PauseTest, TheBackKeyClosesThePausedWindowAndTheRunGoesOn) {
  startRun(20);
  key("Escape");
  frames(1);
  key("Escape", false);
  frames(5);
  ASSERT_TRUE(windowOpen());
  const int frame = player().runFrame();
  key("Escape");
  frames(1);
  key("Escape", false);
  EXPECT_FALSE(windowOpen());
  EXPECT_EQ(host->world().time().timeScale(), 1.0f);
  frames(3);
  // The frame that closes the window adds nothing to the run; the three frames after it add one
  // each.
  EXPECT_EQ(player().runFrame(), frame + 3);
}

TEST_F(PauseTest, HomeLeavesThePausedRunForTheStartScreen) {
  startRun(20);
  suspend();
  frames(1);
  tapOn(windowPart("HomeButton"));
  EXPECT_FALSE(windowOpen());
  EXPECT_FALSE(player().live());
  EXPECT_EQ(app::visiblePanel(), static_cast<int>(GameStep::Ready));
  // The time scale belongs to the world, not to the run, so it must be back at 1 or the next run
  // would stand still.
  EXPECT_EQ(host->world().time().timeScale(), 1.0f);
  EXPECT_FALSE(pauseButton().activeSelf());
}

TEST_F(PauseTest, ThereIsNoPauseOutsideARunAndAScriptedRunPlaysOnThroughASuspend) {
  suspend();
  frames(1);
  EXPECT_FALSE(windowOpen());

  // A bot (any scripted input) plays what it planned, focus or not.
  engine::ScriptedInput script;
  host->setInputSource(&script);
  GameManager::instance->SetGameStep(GameStep::PlayGame);
  frames(10);
  suspend();
  frames(10);
  EXPECT_FALSE(windowOpen());
  // Ten frames before the suspend and ten after it: the suspend cost the scripted run none.
  EXPECT_EQ(player().runFrame(), 20);
}

TEST_F(PauseTest, QuitKeysEndTheDesktopGameButNotARunOrABrowserTab) {
  // The back key during a run pauses; on the start screen it quits.
  startRun(5);
  key("Escape");
  // frame() returns true as long as the game goes on and false when it asks to quit. The false
  // does not stick: the test keeps running frames after it and gets true again on WebGL below.
  EXPECT_TRUE(host->frame());
  key("Escape", false);
  GameManager::instance->SetGameStep(GameStep::Ready);
  frames(1);
  key("Escape");
  EXPECT_FALSE(host->frame());
  key("Escape", false);
  frames(1);

  // Ctrl+Q quits from anywhere, paused or not.
  startRun(5);
  key("LeftControl");
  // A frame passes with Control down, so it already counts as held when Q arrives.
  frames(1);
  key("Q");
  EXPECT_FALSE(host->frame());
  key("Q", false);
  key("LeftControl", false);
  frames(1);

  engine::Application::setPlatform(engine::RuntimePlatform::WebGL);
  GameManager::instance->SetGameStep(GameStep::Ready);
  key("Escape");
  EXPECT_TRUE(host->frame());
}

}  // namespace

namespace {

class HoldHintTest : public PauseTest {
 protected:
  // Searches the current world at each call, so no reference to the hint is kept in the test.
  UIHoldHint& hint() { return *engine::World::require().findObjectOfType<UIHoldHint>(); }
  int learnedFlag() { return engine::SettingsStore::instance().getInt(UIHoldHint::learnedKey, 0); }
};

TEST_F(HoldHintTest, ShowsAtTheFirstTrapLeftUndivedAndGoesForGoodAfterOneDiveUnderATrap) {
  // Level 2 opens with traps at the surface.
  GameData::instance()->AddLevel();
  // SetUp loaded the scene before the level went up, so the game passes through Ready once more
  // before the run starts.
  GameManager::instance->SetGameStep(GameStep::Ready);
  GameManager::instance->SetGameStep(GameStep::PlayGame);
  bool shownBeforeTheHit = false;
  for (int i = 0; i < 60 * 30 && player().live(); ++i) {
    frames(1);
    // Counts the hint only while the swimmer is live, so one that first appeared together with the
    // hit would not pass. The loop is bounded at 1800 frames, 30 s of play.
    shownBeforeTheHit = shownBeforeTheHit || (hint().showing() && player().live());
  }
  EXPECT_TRUE(shownBeforeTheHit);
  frames(120);
  ASSERT_EQ(app::visiblePanel(), static_cast<int>(GameStep::Fail));
  EXPECT_FALSE(hint().showing());  // the result panel stands alone
  EXPECT_EQ(learnedFlag(), 0);

  // The bot restarts and dives under the traps: one dive is enough, and it is remembered.
  app::AutoplayBot bot({.panelDelayFrames = 2});
  host->setInputSource(&bot);
  bool shownInTheWonRun = false;
  for (int i = 0; i < 60 * 60 && bot.reports().empty(); ++i) {
    frames(1);
    // The hint may still show before the dive is recorded; what must not happen is that it shows
    // once the flag is 1.
    if (learnedFlag() == 1) shownInTheWonRun = shownInTheWonRun || hint().showing();
  }
  ASSERT_EQ(bot.reports().size(), 1u);
  EXPECT_EQ(bot.reports()[0].result, GameStep::Success);
  EXPECT_EQ(bot.replans(), 0);
  EXPECT_EQ(learnedFlag(), 1);
  EXPECT_FALSE(shownInTheWonRun);

  // A new session of the same player: a run left to hit the trap shows no hint.
  host->setInputSource(nullptr);
  GameManager::instance->SetGameStep(GameStep::Ready);
  GameManager::instance->SetGameStep(GameStep::PlayGame);
  for (int i = 0; i < 60 * 30 && player().live(); ++i) {
    frames(1);
    // Checked after each frame up to the hit, since a hint that flashed up for a moment would be
    // missed by a check at the end.
    EXPECT_FALSE(hint().showing());
  }
}

}  // namespace
