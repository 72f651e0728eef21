// Game flow through the real game scene: the start-up order, the steps' work and broadcasts,
// and the order of saving and regenerating on the next-level button.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

using engine::Vector3;
using gametest::store;

/// Records what the store holds whenever a copy of its template is created.
class StoreProbe : public engine::Component {
 public:
  static inline std::vector<std::string> seen;
  void onCreate() override { seen.push_back(gametest::store().getString(GameData::key())); }
};
PELMORA_COMPONENT(StoreProbe, "StoreProbe") {}

namespace {

using GameFlow = gametest::GameScene;

TEST_F(GameFlow, StartUpLoadsThenListensThenEntersReadyOnce) {
  start();
  EXPECT_EQ(steps, std::vector<GameStep>{GameStep::Ready});
  EXPECT_EQ(lane(0), expectedLane(0));
  // The main screen was listening before the first Ready, and the labels show the record.
  EXPECT_EQ(activePanel(), 0);
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 1");
  EXPECT_EQ(text("Ready", "CashLabel"), "0");
  EXPECT_EQ(player().transform().position(), Vector3(0, 3, 0));
  EXPECT_EQ(player().animator->currentStateName(), "idle");
  EXPECT_FALSE(player().live());
  EXPECT_TRUE(UIMain::instance);
  EXPECT_EQ(UICommon::mainCam, UIMain::instance->mainCam);
  EXPECT_EQ(UICommon::uiCam, UIMain::instance->uiCam);
  EXPECT_EQ(UICommon::canvas, UIMain::instance->canvas);
  // The record's holder survives scene loads; starting wrote nothing.
  EXPECT_EQ(data().sceneObject().scene(), &world->persistentScene());
  EXPECT_FALSE(store().hasKey(GameData::key()));
  step(30);
  EXPECT_EQ(steps.size(), 1u);
}

TEST_F(GameFlow, StartUpWithASavedRecordShowsItsLevelAndCash) {
  store().setString(GameData::key(), R"({"level":3,"cash":12345,"sfx":false,"vibration":true})");
  start();
  EXPECT_EQ(lane(3), expectedLane(3));
  for (const char* panel : {"Ready", "PlayGame"}) {
    EXPECT_EQ(text(panel, "LevelLabel"), "LEVEL 4");
    EXPECT_EQ(text(panel, "CashLabel"), "12,345");
  }
  EXPECT_FALSE(data().saveData.sfx);
}

TEST_F(GameFlow, ACorruptRecordStartsLevelZeroAndTheGameKeepsRunning) {
  store().setString(GameData::key(), "{\"level\":4,");
  engine::LogCapture logs;
  start();
  // The rejected record is reported once, with the copy kept of it; the game went on.
  const auto errors = logs.texts(engine::LogLevel::Error);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("could not be read"), std::string::npos) << errors[0];
  EXPECT_NE(errors[0].find("kept a copy in"), std::string::npos) << errors[0];
  EXPECT_EQ(steps, std::vector<GameStep>{GameStep::Ready});
  EXPECT_EQ(data().saveData.level, 0);
  EXPECT_EQ(lane(0), expectedLane(0));
  EXPECT_EQ(stored(), "{\"level\":4,");
  manager().SetGameStep(GameStep::PlayGame);
  step(60);
  EXPECT_GT(player().transform().position().z, 10.0f);
  // The next level up replaces the rejected text, which was kept aside.
  UIMain::instance->OnClickNextLevel();
  EXPECT_EQ(stored(), R"({"level":1,"cash":0,"sfx":true,"vibration":true})");
}

TEST_F(GameFlow, ReadyTwiceAtTheSameLevelGivesTheSameLaneAndTwoBroadcasts) {
  start();
  const StageLayout first = lane(0);
  manager().SetGameStep(GameStep::Ready);
  EXPECT_EQ(lane(0), first);
  step();  // the old copies go at the end of the frame
  EXPECT_EQ(manager().laneRoot->transform().childCount(),
            static_cast<int>(first.segments.size() + 1 + first.cash.size() + first.traps.size()));
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::Ready}));
}

TEST_F(GameFlow, PlayGameAgainRestartsTheStartAnimationWithoutMoving) {
  start();
  manager().SetGameStep(GameStep::PlayGame);
  step(20);
  const Vector3 at = player().transform().position();
  const double played = player().animator->stateTime();
  manager().SetGameStep(GameStep::PlayGame);
  EXPECT_EQ(player().transform().position(), at);
  EXPECT_EQ(player().animator->currentStateName(), "start");
  EXPECT_LT(player().animator->stateTime(), played);
  EXPECT_TRUE(player().live());
  EXPECT_EQ(steps, (std::vector<GameStep>{GameStep::Ready, GameStep::PlayGame, GameStep::PlayGame}));
}

TEST_F(GameFlow, AnUnknownStepDoesNoWorkAndShowsNoPanel) {
  start();
  const StageLayout before = lane(0);
  const Vector3 at = player().transform().position();
  manager().SetGameStep(static_cast<GameStep>(7));
  EXPECT_EQ(steps.back(), static_cast<GameStep>(7));
  EXPECT_EQ(activePanel(), -1);
  EXPECT_EQ(lane(0), before);
  for (engine::Transform* c : manager().laneRoot->transform().children())
    EXPECT_FALSE(c->sceneObject().isDestroyRequested());
  EXPECT_EQ(player().transform().position(), at);
}

TEST_F(GameFlow, NextLevelWritesTheStoreBeforeTheNewLaneIsGenerated) {
  store().setString(GameData::key(), R"({"level":2,"cash":5,"sfx":true,"vibration":true})");
  start();
  StoreProbe::seen.clear();
  manager().lanePrefab->sceneObject().addComponent<StoreProbe>();
  manager().SetGameStep(GameStep::Success);
  step();
  click(find("NextButton"));
  // Level 3 has three lane segments; each copy saw the new record already stored.
  ASSERT_EQ(StoreProbe::seen.size(), 3u);
  for (const std::string& s : StoreProbe::seen)
    EXPECT_EQ(s, R"({"level":3,"cash":5,"sfx":true,"vibration":true})");
  EXPECT_EQ(lane(3), expectedLane(3));
  EXPECT_EQ(text("Ready", "LevelLabel"), "LEVEL 4");
  EXPECT_EQ(activePanel(), 0);
  EXPECT_EQ(steps.back(), GameStep::Ready);
}

}  // namespace
