// The main screen in the real game scene: one panel per broadcast step, the level keys, the
// labels following the record's events, the coin pickup effect and the start area.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/input/KeyCode.h"
#include "engine/ui/Graphic.h"
#include "game/StagePieces.h"
#include "game/UITouchToStart.h"
#include "tests/game/GameTestSupport.h"
#include "ui/OxUIUtil.h"

using namespace pelmora;

using engine::KeyCode;
using engine::Vector3;
using gametest::store;

namespace {

class MainScreen : public gametest::GameScene {
 protected:
  void press(KeyCode a, KeyCode b = KeyCode::None) {
    script.tapKey(frame(), a);
    if (b != KeyCode::None) script.tapKey(frame(), b);
    step(2);
  }
};

TEST_F(MainScreen, ExactlyThePanelOfTheBroadcastStepIsShown) {
  start();
  const std::pair<GameStep, int> table[] = {{GameStep::PlayGame, 1},
                                            {GameStep::Fail, 2},
                                            {GameStep::Success, 3},
                                            {GameStep::Ready, 0},
                                            {static_cast<GameStep>(-1), -1}};
  for (auto [stepValue, panel] : table) {
    manager().SetGameStep(stepValue);
    EXPECT_EQ(activePanel(), panel) << static_cast<int>(stepValue);
  }
  // With only three panels set, Success shows none of them.
  UIMain::instance->stepRoots.pop_back();
  manager().SetGameStep(GameStep::Success);
  EXPECT_EQ(activePanel(), -1);
  manager().SetGameStep(GameStep::Fail);
  EXPECT_EQ(activePanel(), 2);
}

TEST_F(MainScreen, PageDownAtLevelZeroRegeneratesItAndWritesNothing) {
  start();
  press(KeyCode::PageDown);
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_FALSE(store().hasKey(GameData::key()));
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::Ready}));
  EXPECT_EQ(lane(0), expectedLane(0));
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 1");
}

TEST_F(MainScreen, PageUpSavesTheNextLevelAndRegeneratesIt) {
  start();
  press(KeyCode::PageUp);
  EXPECT_EQ(stored(), R"({"level":1,"cash":0,"sfx":true,"vibration":true})");
  EXPECT_EQ(lane(1), expectedLane(1));
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 2");
  EXPECT_EQ(text("PlayGame", "LevelLabel"), "LEVEL 2");  // updated while its panel was hidden
  press(KeyCode::PageDown);
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(stored(), R"({"level":1,"cash":0,"sfx":true,"vibration":true})");
}

TEST_F(MainScreen, PageUpAndHomeInOneFrameRaiseOnceAndSetReadyTwice) {
  start();
  press(KeyCode::PageUp, KeyCode::Home);
  EXPECT_EQ(data().saveData.level, 1);
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::Ready, GameStep::Ready}));
  EXPECT_EQ(lane(1), expectedLane(1));
}

TEST_F(MainScreen, HomeInTheMiddleOfARunStartsTheLevelAgain) {
  start();
  manager().SetGameStep(GameStep::PlayGame);
  step(120);
  ASSERT_GT(player().transform().position().z, 15.0f);
  press(KeyCode::Home);
  EXPECT_EQ(steps.back(), GameStep::Ready);
  EXPECT_EQ(activePanel(), 0);
  EXPECT_EQ(player().transform().position(), Vector3(0, 3, 0));
  EXPECT_FALSE(player().live());
}

TEST_F(MainScreen, LabelsFollowTheRecordsEvents) {
  start();
  data().AddCash(1234567);
  EXPECT_EQ(text("Ready", "CashLabel"), "1,234,567");
  EXPECT_EQ(text("PlayGame", "CashLabel"), "1,234,567");
  data().UseCash(2000000);
  EXPECT_EQ(text("Ready", "CashLabel"), "0");
  data().saveData.level = 41;
  data().DecLevel();
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 41");
}

TEST_F(MainScreen, CashLabelGroupsDigitsTheDevicesWay) {
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "1.234.567"},     {"fr_FR.UTF-8", "1\u202F234\u202F567"},
      {"de_CH", "1\u2019234\u2019567"}, {"en_US.UTF-8", "1,234,567"},
      {"C.UTF-8", "1,234,567"},
  };
  start();
  data().AddCash(1234567);
  for (const auto& [locale, label] : cases) {
    engine::ScopedNumberLocale device(locale);
    data().AddCash(0);  // the cash event refreshes the label
    EXPECT_EQ(text("Ready", "CashLabel"), label) << locale;
  }
}

TEST_F(MainScreen, TwoCoinsInOneFrameGiveTwoEffectsEachOverItsCoin) {
  start();
  manager().SetGameStep(GameStep::PlayGame);
  step();
  engine::Transform& effects = *UIMain::instance->cashEffectRoot;
  const int before = effects.childCount();
  // Two coins just ahead of the swimmer, both touched by the next physics step.
  const Vector3 at = player().transform().position();
  std::vector<engine::Ref<engine::SceneObject>> coins;
  for (float dz : {0.3f, 0.6f}) {
    Cash& c = *world->instantiate(*manager().cashPrefab, &manager().laneRoot->transform());
    c.transform().setPosition(at + Vector3(0, 0, dz));
    coins.emplace_back(c.sceneObject());
  }
  const Vector3 p0 = coins[0]->transform().position(), p1 = coins[1]->transform().position();
  const int cash = data().saveData.cash;
  // Placed during the next frame's contacts, before the camera follows the swimmer on.
  const Vector3 want[] = {
      OxUIUtil::WorldToUISpace(*UICommon::mainCam, UICommon::uiCam, *UICommon::canvas, p0),
      OxUIUtil::WorldToUISpace(*UICommon::mainCam, UICommon::uiCam, *UICommon::canvas, p1)};
  const Vector3 c0 = UICommon::mainCam->worldToScreenPoint(p0);
  step();
  ASSERT_EQ(effects.childCount(), before + 2);
  for (int i = 0; i < 2; ++i) {
    const Vector3 got = effects.getChild(before + i).position();
    EXPECT_NEAR(got.x, want[i].x, 1e-3f);
    EXPECT_NEAR(got.y, want[i].y, 1e-3f);
    EXPECT_NEAR(got.z, want[i].z, 1e-3f);
  }
  EXPECT_NE(want[0].y, want[1].y);
  // Over the coin on the screen: the canvas point projects where the main camera sees the coin.
  const Vector3 s0 = UICommon::uiCam->worldToScreenPoint(want[0]);
  EXPECT_NEAR(s0.x, c0.x, 0.5f);
  EXPECT_NEAR(s0.y, c0.y, 0.5f);
  // The coins went at the end of that frame; each effect counted one.
  EXPECT_FALSE(coins[0]);
  EXPECT_FALSE(coins[1]);
  EXPECT_EQ(data().saveData.cash, cash + 2);
  EXPECT_TRUE(player().live());
  // The HUD never contradicts itself: the burst shows no number, the label shows the total.
  EXPECT_TRUE(effects.getChild(before).sceneObject().getComponentsInChildren<engine::Text>(true).empty());
  EXPECT_EQ(text("PlayGame", "CashLabel"), OxUIUtil::CoinFormat(cash + 2));
  // The effects remove themselves.
  step(60);
  EXPECT_EQ(effects.childCount(), before);
}

TEST_F(MainScreen, TheStartAreaStartsTheRunAndAgainWhilePlaying) {
  start();
  engine::SceneObject& area = find("TouchArea");
  const engine::Vector2 at = screenPointOf(area);
  EXPECT_NEAR(at.x, 270, 1);
  EXPECT_NEAR(at.y, 480, 1);
  script.pressPointer(frame(), at).releasePointer(frame() + 1, at);
  step(2);
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame}));
  EXPECT_EQ(activePanel(), 1);
  EXPECT_TRUE(player().live());
  engine::PointerEventData press;
  area.getComponent<UITouchToStart>()->onPointerDown(press);
  EXPECT_EQ(steps.back(), GameStep::PlayGame);
  EXPECT_EQ(steps.size(), 3u);
}

// On a screen wider than 9:16 the view has black bars left and right; a press on a bar starts
// the run like one on the picture, once, and only while the Ready panel is up.
TEST_F(MainScreen, APressOnALetterboxBarStartsTheRun) {
  world->system<engine::RenderSystem>().setScreenSize(960, 960);
  start();
  step();
  const engine::Rect view = UICommon::uiCam->pixelRect();
  ASSERT_GT(view.x, 100);  // bars of 210 pixels each side
  const engine::Vector2 bar{50, 480};
  script.pressPointer(frame(), bar).releasePointer(frame() + 1, bar);
  step(2);
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame}));
  // In the view the start area takes the press itself: still one start per press.
  manager().SetGameStep(GameStep::Ready);
  const engine::Vector2 middle{480, 480};
  script.pressPointer(frame(), middle).releasePointer(frame() + 1, middle);
  step(2);
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame, GameStep::Ready,
                                          GameStep::PlayGame}));
  // With the Fail panel up a bar press does nothing.
  manager().SetGameStep(GameStep::Fail);
  script.pressPointer(frame(), bar).releasePointer(frame() + 1, bar);
  step(2);
  EXPECT_EQ(steps.back(), GameStep::Fail);
}

}  // namespace

namespace {

// The Ready panel's switches flip the record's sound and vibration, save it in the stored format,
// show the new state, and take the press themselves: the run does not start.
TEST_F(MainScreen, SwitchButtonsFlipAndSaveTheRecordWithoutStartingTheRun) {
  struct Case {
    const char* button;
    const char* afterOff;
    const char* labelOff;
  };
  for (Case c :
       {Case{"SoundButton", R"({"level":0,"cash":0,"sfx":false,"vibration":true})", "SOUND OFF"},
        Case{"VibrationButton", R"({"level":0,"cash":0,"sfx":true,"vibration":false})", "VIBRATION OFF"}}) {
    SCOPED_TRACE(c.button);
    store().deleteAll();
    TearDown();
    SetUp();
    steps.clear();
    start();
    engine::SceneObject& button = find(c.button);
    // The state shows by look too: a strike across the button and a greyed, darker face when off.
    auto* face = button.getComponent<engine::Image>();
    engine::SceneObject& strike = button.transform().find("OffMark")->sceneObject();
    const engine::Color onFace = face->color;
    EXPECT_FALSE(strike.activeSelf());
    click(button);
    EXPECT_EQ(stored(), c.afterOff);
    EXPECT_EQ(text(c.button, "Label"), c.labelOff);
    EXPECT_TRUE(strike.activeSelf());
    EXPECT_LT(face->color.b, onFace.b - 0.2f);
    EXPECT_LT(std::abs(face->color.r - face->color.b), std::abs(onFace.r - onFace.b) / 2);
    EXPECT_EQ(activePanel(), 0);
    EXPECT_EQ(steps, std::vector<GameStep>{GameStep::Ready});
    click(button);
    EXPECT_EQ(stored(), R"({"level":0,"cash":0,"sfx":true,"vibration":true})");
    EXPECT_NE(text(c.button, "Label").find(" ON"), std::string::npos);
    EXPECT_FALSE(strike.activeSelf());
    EXPECT_EQ(face->color, onFace);
    // A stored "off" is shown as such after a restart.
    click(button);
    TearDown();
    SetUp();
    start();
    EXPECT_EQ(text(c.button, "Label"), c.labelOff);
  }
}

}  // namespace
