// Whole runs through the real game scene with scripted input at a fixed frame time: a pointer
// on the start area, holds and releases on a schedule, real trigger contacts, and clicks on the
// result panels' buttons at their screen points.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Reflection.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Graphic.h"
#include "game/HitFeedback.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

using engine::Vector2;
using gametest::store;

namespace {

class GameRun : public gametest::GameScene {
 protected:
  /// Plays from the start area: the pointer goes down there and stays held while
  /// `holdAt(z)` says so (z the swimmer's position), until `until` holds or time runs out.
  /// Records each change of the shown panel.
  void play(const std::function<bool(float)>& holdAt, const std::function<bool()>& until,
            int maxFrames = 3000) {
    const Vector2 at = screenPointOf(find("TouchArea"));
    script.pressPointer(frame(), at);
    bool held = true;
    panels.push_back(activePanel());
    for (int i = 0; i < maxFrames && !until(); ++i) {
      const bool want = holdAt(player().transform().position().z);
      if (want != held) {
        if (want)
          script.pressPointer(frame(), at);
        else
          script.releasePointer(frame(), at);
        held = want;
      }
      step();
      if (activePanel() != panels.back()) panels.push_back(activePanel());
    }
    if (held) script.releasePointer(frame(), at);
    step();
  }
  bool stepped(GameStep s) const { return !steps.empty() && steps.back() == s; }

  std::vector<int> panels;
};

TEST_F(GameRun, LevelZeroIsWonWithAHoldAndReleaseSchedule) {
  start();
  // Level 0: a trap in mid water at z 33 between two on the seabed, then coins far below.
  // Dive after falling in, come up over the mid-water trap, dive again, surface for the goal.
  engine::SceneObject& confetti = find("WinConfetti");
  bool effectsBeforeSuccess = false;
  auto holdAt = [&](float z) {
    if (confetti.activeSelf() && !stepped(GameStep::Success)) effectsBeforeSuccess = true;
    return z < 20 || (z >= 36 && z < 45);
  };
  play(holdAt, [&] { return stepped(GameStep::Success); });
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame, GameStep::Success}));
  EXPECT_EQ(panels, (std::vector<int>{0, 1, 3}));
  EXPECT_TRUE(effectsBeforeSuccess);
  EXPECT_TRUE(confetti.activeSelf());
  EXPECT_TRUE(find("WinStar").activeSelf());
  // Stopped at the goal's start, surfaced.
  EXPECT_EQ(player().transform().position().y, 0.0f);
  EXPECT_NEAR(player().transform().position().z, 100 - 0.55f, 0.1f);
  // The run's end keeps its coins (none on this path) with the level as stored.
  EXPECT_EQ(stored(), R"({"level":0,"cash":0,"sfx":true,"vibration":true})");

  // The next-level button saves level 1, then the new lane comes.
  click(find("NextButton"));
  EXPECT_EQ(stored(), R"({"level":1,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(steps.back(), GameStep::Ready);
  EXPECT_EQ(activePanel(), 0);
  EXPECT_EQ(lane(1), expectedLane(1));
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 2");
  EXPECT_FALSE(confetti.activeSelf());
  EXPECT_EQ(player().transform().position(), engine::Vector3(0, 3, 0));
}

// The win star shows whole over the Success panel: through a full bob of its animation its box on
// the screen stays inside the view and clear of the panel's title.
TEST_F(GameRun, TheWinStarIsClearOfTheSuccessTitle) {
  start();
  play([](float z) { return z < 20 || (z >= 36 && z < 45); }, [&] { return stepped(GameStep::Success); });
  ASSERT_EQ(activePanel(), 3);
  auto* title = engine::RectTransform::of(find("Success").transform().find("Title")->sceneObject());
  auto c = title->worldCorners();
  const engine::Vector3 tLo = UICommon::uiCam->worldToScreenPoint(c[0]);
  const engine::Vector3 tHi = UICommon::uiCam->worldToScreenPoint(c[2]);
  const engine::Rect view = UICommon::mainCam->pixelRect();
  for (int frameNo = 0; frameNo < 60; ++frameNo, step()) {
    float lowest = 1e9f, highest = -1e9f;
    for (engine::MeshRenderer* r : find("WinStar").getComponentsInChildren<engine::MeshRenderer>(false)) {
      const engine::Bounds b = r->bounds();
      for (float dx : {-1.f, 1.f})
        for (float dy : {-1.f, 1.f})
          for (float dz : {-1.f, 1.f}) {
            const engine::Vector3 corner =
                b.center + engine::Vector3(dx * b.extents.x, dy * b.extents.y, dz * b.extents.z);
            const float y = UICommon::mainCam->worldToScreenPoint(corner).y;
            lowest = std::min(lowest, y);
            highest = std::max(highest, y);
          }
    }
    ASSERT_LT(lowest, highest) << "no star drawn";
    EXPECT_GT(lowest, tHi.y) << "frame " << frameNo << ": the star reaches down into the title";
    EXPECT_LT(highest, view.y + view.height) << "frame " << frameNo;
  }
  (void)tLo;
}

TEST_F(GameRun, ATrapFailsTheRunAndRestartPlaysTheSameLevelAgain) {
  start();
  // Held all the way down, the swimmer meets level 0's mid-water trap at z 33.
  play([](float) { return true; }, [&] { return stepped(GameStep::Fail); });
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame, GameStep::Fail}));
  EXPECT_EQ(panels, (std::vector<int>{0, 1, 2}));
  EXPECT_LT(player().transform().position().z, 33.0f - 2);
  EXPECT_EQ(player().animator->currentStateName(), "damage");
  step(60);  // nothing else arrives
  EXPECT_EQ(steps.size(), 3u);

  click(find("RestartButton"));
  EXPECT_EQ(steps.back(), GameStep::Ready);
  EXPECT_EQ(activePanel(), 0);
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(stored(), R"({"level":0,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(lane(0), expectedLane(0));
  EXPECT_EQ(player().transform().position(), engine::Vector3(0, 3, 0));

  // And the same level can then be won.
  play([](float z) { return z < 20; }, [&] { return stepped(GameStep::Success); });
  EXPECT_EQ(steps.back(), GameStep::Success);
}

// A trap hit shakes the camera and flashes the screen red in the frame of the contact; half a
// second later the camera is back on its follow position and the flash is gone.
TEST_F(GameRun, ATrapHitShakesAndFlashesInTheFrameOfTheContact) {
  start();
  engine::SceneObject& flash = find("HitFlash");
  engine::Transform& camera = UICommon::mainCam->transform();
  const engine::Vector3 still = camera.position();
  EXPECT_FALSE(flash.activeSelf());
  bool seen = false;
  play([](float) { return true; },
       [&] {
         if (!player().live() && player().transform().position().z > 20 && !seen) {
           seen = true;
           EXPECT_NE(HitFeedback::instance->shakeOffset(), engine::Vector3());
           EXPECT_NE(camera.position().x, still.x);
           EXPECT_TRUE(flash.activeInHierarchy());
           EXPECT_GT(flash.getComponent<engine::Image>()->color.a, 0.4f);
           EXPECT_GT(flash.getComponent<engine::Image>()->color.r, 0.9f);
         }
         return seen;
       });
  ASSERT_TRUE(seen) << "no trap hit";
  step(30);
  EXPECT_EQ(HitFeedback::instance->shakeOffset(), engine::Vector3());
  EXPECT_EQ(camera.position().x, still.x);
  EXPECT_EQ(camera.position().y, still.y);
  EXPECT_FALSE(flash.activeSelf());
}

TEST_F(GameRun, CollectingCoinsShowsEffectsAndCountsThem) {
  // Level 2 opens with nine coins at -2.5 from z 30: a full dive collects them.
  store().setString(GameData::key(), R"({"level":2,"cash":0,"sfx":true,"vibration":true})");
  start();
  const std::size_t coins = lane(2).cash.size();
  int mostEffects = 0;
  engine::Transform& effects = *UIMain::instance->cashEffectRoot;
  play([](float z) { return z < 47; },
       [&] {
         mostEffects = std::max(mostEffects, effects.childCount());
         return player().transform().position().z > 48;
       });
  EXPECT_EQ(lane(2).cash.size(), coins - 9);
  EXPECT_GT(mostEffects, 0);
  EXPECT_EQ(data().saveData.cash, 9);
  EXPECT_EQ(text("PlayGame", "CashLabel"), "9");
}

TEST_F(GameRun, LevelOnesTenCoinsShowInTheLabelAndAreStoredAfterTheRun) {
  store().setString(GameData::key(), R"({"level":1,"cash":0,"sfx":true,"vibration":true})");
  start();
  ASSERT_EQ(lane(1).cash.size(), 10u);
  // Ten coins just under the surface from z 30 to 48, then traps at the surface at z 55 and 65.
  std::string labelWhenAllTaken;
  play([](float z) { return z >= 49 && z < 68; },
       [&] {
         if (labelWhenAllTaken.empty() && lane(1).cash.empty())
           labelWhenAllTaken = text("PlayGame", "CashLabel");
         return stepped(GameStep::Success) || stepped(GameStep::Fail);
       });
  EXPECT_EQ(steps.back(), GameStep::Success);
  EXPECT_EQ(labelWhenAllTaken, "10");
  EXPECT_EQ(stored(), R"({"level":1,"cash":10,"sfx":true,"vibration":true})");
}

TEST_F(GameRun, ARunAfterPageDownStoresTheCashButNotTheLowerLevel) {
  store().setString(GameData::key(), R"({"level":2,"cash":5,"sfx":true,"vibration":true})");
  start();
  script.pressKey(frame(), engine::KeyCode::PageDown);
  step();
  ASSERT_EQ(data().saveData.level, 1);
  play([](float z) { return z >= 49 && z < 68; }, [&] { return stepped(GameStep::Success); });
  EXPECT_EQ(stored(), R"({"level":2,"cash":15,"sfx":true,"vibration":true})");
  // A switch saves the record the same way.
  script.pressKey(frame(), engine::KeyCode::Home);
  step();
  click(find("SoundButton"));
  EXPECT_EQ(stored(), R"({"level":2,"cash":15,"sfx":false,"vibration":true})");
  EXPECT_EQ(data().saveData.level, 1);
}

// Level 43 opens with a surface trap at z 30 and a deep one at z 33: held all the way, the
// swimmer meets the deep one, is pushed back under the surface one and touches it rising, which
// starts a second fail sequence about a third of a second after the first. Going back to Ready
// meanwhile must leave the Ready panel up.
struct BackToReady {
  const char* how;
  bool afterFail;  // else during the fail wait, 0.5 s after the contact
  engine::KeyCode key;
};
void PrintTo(const BackToReady& b, std::ostream* os) { *os << b.how; }

class GameRunBackToReady : public GameRun, public ::testing::WithParamInterface<BackToReady> {};

TEST_P(GameRunBackToReady, ReadyPanelStaysWhenASecondTrapWasTouched) {
  const BackToReady& k = GetParam();
  store().setString(GameData::key(), R"({"level":43,"cash":0,"sfx":true,"vibration":true})");
  start();
  const auto traps = lane(43).traps;
  ASSERT_GE(traps.size(), 2u);
  ASSERT_GT(traps[0].position.y, -0.5f);
  ASSERT_LT(traps[1].position.y, -2.0f);
  ASSERT_NEAR(traps[1].position.z - traps[0].position.z, 3.0f, 0.01f);
  if (k.afterFail) {
    play([](float) { return true; }, [&] { return stepped(GameStep::Fail); });
    ASSERT_EQ(steps.back(), GameStep::Fail);
    step(12);
    click(find("RestartButton"));
  } else {
    play([](float) { return true; }, [&] { return stepped(GameStep::PlayGame) && !player().live(); });
    step(30);
    script.tapKey(frame(), k.key);
    step();
  }
  ASSERT_EQ(steps.back(), GameStep::Ready);
  for (int i = 0; i < 150; ++i) {
    step();
    ASSERT_EQ(activePanel(), 0) << "frame " << i << " after going back";
  }
  EXPECT_EQ(steps.back(), GameStep::Ready);
  EXPECT_EQ(player().transform().position(), engine::Vector3(0, 3, 0));
}

INSTANTIATE_TEST_SUITE_P(Ways, GameRunBackToReady,
                         ::testing::Values(BackToReady{"Retry", true, engine::KeyCode::None},
                                           BackToReady{"Home", false, engine::KeyCode::Home},
                                           BackToReady{"PageUp", false, engine::KeyCode::PageUp}),
                         [](const auto& info) { return std::string(info.param.how); });

}  // namespace
