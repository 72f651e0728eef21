// The swimmer: per-frame movement and its clamps, the fall into the water and the wave, the
// water tint, contacts through the engine's trigger volumes, and the win and fail sequences.
#include "game/Player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/Layers.h"
#include "engine/core/World.h"
#include "engine/input/ScriptedInput.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "game/GameManager.h"
#include "game/StagePieces.h"
#include "tests/game/GameTestSupport.h"

using namespace pelmora;

using engine::Vector3;

namespace {

// Compares axis by axis, not by distance, so each of x, y and z may differ by up to eps inclusive.
bool near(Vector3 a, Vector3 b, float eps = 1e-4f) {
  return std::fabs(a.x - b.x) <= eps && std::fabs(a.y - b.y) <= eps && std::fabs(a.z - b.z) <= eps;
}

/// A swimmer with the component's defaults, its animations, a water plane, a wave and two win
/// effects, and a game manager that only broadcasts.
class SwimmerBench : public ::testing::Test {
 protected:
  // Builds the bench by hand instead of loading the game scene. The manager's holder is switched
  // off before GameManager is added, so the manager serves only as the broadcaster that Player
  // reaches through the static instance.
  void SetUp() override {
    gametest::resetClassState();
    world.setInputSource(&script);
    engine::SceneObject& holder = world.createObject("GameManager");
    holder.setActive(false);
    GameManager::instance = &holder.addComponent<GameManager>();
    // The listener captures this fixture, so the token is kept for TearDown to remove it; a
    // listener left behind would write into a destroyed steps vector during a later test.
    token = GameManager::onChangeGameStep.add([this](GameStep s) { steps.push_back(s); });

    engine::SceneObject& water = world.createObject("Water");
    waterRenderer = &water.addComponent<engine::MeshRenderer>();
    // The asset registry takes ownership of the material, and the renderer then gets it by loading
    // the same name back.
    world.assets().add("Test/Water",
                       std::make_unique<engine::Material>(engine::ShaderKind::TransparentWater));
    waterRenderer->setSharedMaterial(world.assets().load<engine::Material>("Test/Water"));
    wave = &world.createObject("Wave");
    win1 = &world.createObject("Confetti");
    win2 = &world.createObject("Star");

    engine::SceneObject& s = world.createObject("Swimmer");
    world.createObject("Body", &s.transform());
    auto& animator = s.addComponent<engine::Animator>();
    animator.setController("Anim/Swimmer");
    auto& body = s.addComponent<engine::Rigidbody>();
    // With the body kinematic and gravity off, the positions the tests expect come from Player's
    // own movement alone.
    body.setIsKinematic(true);
    body.setUseGravity(false);
    auto& capsule = s.addComponent<engine::CapsuleCollider>();
    capsule.setRadius(0.35f);
    capsule.setHeight(1.1f);
    capsule.setDirection(2);
    swimmer = &s.addComponent<Player>();
    swimmer->animator = &animator;
    swimmer->waveEffect = wave;
    swimmer->winEffects = {win1, win2};
    swimmer->waterRenderer = waterRenderer;
    swimmer->color1 = {0.1f, 0.5f, 0.8f, 0.6f};
    swimmer->color3 = {0, 0, 0, 0.2f};
  }
  void TearDown() override { GameManager::onChangeGameStep.remove(token); }

  /// Player keeps waterAlpha from color1 when created; these tests set colours afterwards.
  void recreateTint() { swimmer->onCreate(); }
  engine::Animator& animator() { return *swimmer->animator; }
  Vector3 pos() { return swimmer->transform().position(); }
  engine::Color water() { return waterRenderer->material().color(); }

  /// A trigger on `layer` (or a Tile) overlapping `at`.
  engine::SceneObject& volume(const char* name, Vector3 at, const char* layer, bool tile = false) {
    // A null layer leaves the object on the layer it was created with. The box is one unit wide
    // and centred on the given point, so it reaches 0.5 to each side.
    engine::SceneObject& o = world.createObject(name);
    if (layer) o.setLayer(engine::LayerMask::NameToLayer(layer));
    if (tile) o.addComponent<Tile>();
    auto& box = o.addComponent<engine::BoxCollider>();
    box.setIsTrigger(true);
    box.setSize({1, 1, 1});
    o.transform().setPosition(at);
    return o;
  }

  // Declared before the world, so it is destroyed after it: the settings folder still exists while
  // the world is torn down.
  gametest::TempDataRoot root;
  engine::World world;
  engine::ScriptedInput script;
  Player* swimmer = nullptr;
  engine::MeshRenderer* waterRenderer = nullptr;
  engine::SceneObject *wave = nullptr, *win1 = nullptr, *win2 = nullptr;
  std::vector<GameStep> steps;
  engine::Event<GameStep>::Token token = 0;
};

// Each step lasts 0.1 s. The expected moves work out at 4 units per second vertically (0.4), and
// forward at 5 in the water (0.5) and 20 above it (2). Depth stays within -2 to 0 once in the
// water: -1.9 - 0.4 stops at -2, and -0.1 + 0.4 stops at 0.
TEST_F(SwimmerBench, OneLiveFrameMovesForwardAndDivesOrRises) {
  struct Case {
    const char* name;
    Vector3 from;
    bool held;
    Vector3 to;
  };
  const Case cases[] = {
      {"held", {0, -1, 10}, true, {0, -1.4f, 10.5f}},
      {"released", {0, -1, 10}, false, {0, -0.6f, 10.5f}},
      {"held near the floor clamps", {0, -1.9f, 10}, true, {0, -2, 10.5f}},
      {"released near the surface clamps", {0, -0.1f, 10}, false, {0, 0, 10.5f}},
      {"above the water at start speed", {0, 1, 0}, false, {0, 0.6f, 2}},
  };
  world.step(0.1);  // starts the components
  int frame = script.nextFrame();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Setup puts the swimmer back at its start point, so the case's own position has to be set
    // after it.
    swimmer->Setup();
    swimmer->StartGame();
    swimmer->transform().setPosition(c.from);
    if (c.held) script.pressPointer(frame, {10, 10});
    script.releasePointer(frame + 1, {10, 10});
    world.step(0.1);
    EXPECT_TRUE(near(pos(), c.to)) << pos().x << ", " << pos().y << ", " << pos().z;
    EXPECT_EQ(animator().getBool("dive"), c.held);
    world.step(0.0);  // lets the release through
    // Each case uses two input frames, one for the measured step and one for the zero-length step
    // that plays the release, so the next press must be scheduled two frames on.
    frame += 2;
  }
}

TEST_F(SwimmerBench, SpaceOrAFingerDivesLikeThePointer) {
  world.step(0.1);
  swimmer->StartGame();
  int f = script.nextFrame();
  script.pressKey(f, engine::KeyCode::Space).releaseKey(f + 1, engine::KeyCode::Space);
  // The finger goes down in the frame in which Space comes up, so the dive continues without a
  // gap: -1 to -1.4 to -1.8, then back to -1.4 once the finger lifts.
  script.beginTouch(f + 1, 3, {5, 5}).endTouch(f + 2, 3, {5, 5});
  swimmer->transform().setPosition({0, -1, 0});
  world.step(0.1);
  EXPECT_NEAR(pos().y, -1.4f, 1e-5f);
  world.step(0.1);
  EXPECT_NEAR(pos().y, -1.8f, 1e-5f);
  world.step(0.1);  // the finger came up in this frame: rising
  EXPECT_NEAR(pos().y, -1.4f, 1e-5f);
}

TEST_F(SwimmerBench, WaitingSwimmerOnlyFloatsUpAndDashesOnS) {
  world.step(0.1);
  swimmer->Setup();
  EXPECT_FALSE(swimmer->live());
  world.step(0.5);
  EXPECT_EQ(pos(), Vector3(0, 3, 0));  // waiting: no motion, held or not
  swimmer->transform().setPosition({1, -1, 20});
  world.step(0.1);
  EXPECT_TRUE(near(pos(), {1, -0.6f, 20}));
  // Half a second of rising would cover 2 units from -0.6, so this step also checks the stop at
  // the surface; x and z must stay as they were.
  world.step(0.5);
  EXPECT_EQ(pos(), Vector3(1, 0, 20));
  script.tapKey(script.nextFrame(), engine::KeyCode::S);
  world.step(0.01);
  EXPECT_EQ(animator().currentStateName(), "dash");
}

TEST_F(SwimmerBench, FallingInTurnsTheWaveOnOnlyWhenNotHeld) {
  world.step(0.1);
  for (bool held : {true, false}) {
    SCOPED_TRACE(held ? "held" : "released");
    swimmer->Setup();
    swimmer->StartGame();
    int f = script.nextFrame();
    if (held) script.pressPointer(f, {1, 1});
    // Latched over the whole run, so the check does not depend on the wave still being on at the
    // end.
    bool waveSeen = false;
    int framesAbove = 0;
    // Negative means the surface has not been reached yet; z starts at 0 and only grows here, so a
    // real reading cannot be mistaken for it.
    float zAtSurface = -1;
    for (int i = 0; i < 120; ++i) {
      world.step(1.0 / 60);
      waveSeen = waveSeen || wave->activeSelf();
      if (pos().y > 0)
        ++framesAbove;
      else if (zAtSurface < 0)
        zAtSurface = pos().z;
    }
    // The held round comes first, and without this release the pointer would still be down in the
    // released round.
    if (held) script.releasePointer(script.nextFrame(), {1, 1});
    world.step(0);
    EXPECT_EQ(waveSeen, !held);
    // 3 units at 4 per second: 0.75 s at 20 per second, about 15 units.
    EXPECT_NEAR(framesAbove, 45, 1);
    // One frame at 20 units per second is a third of a unit, so the tolerance forgives being one
    // frame off but not two.
    EXPECT_NEAR(zAtSurface, 15.0f, 0.5f);
  }
}

TEST_F(SwimmerBench, WaterTintFollowsDepthWithoutClamping) {
  swimmer->color1.a = 0.6f;
  recreateTint();
  // The expected values follow alpha = 0.4 - 0.2 * y: a depth of -2 gives 0.8, and a height of 3
  // gives -0.2, which must come through unclamped.
  const std::pair<float, float> table[] = {{0, 0.4f}, {-1, 0.6f}, {-2, 0.8f}, {3, -0.2f}};
  for (auto [y, alpha] : table) {
    swimmer->transform().setPosition({0, y, 0});
    swimmer->UpdateWaterAlpha();
    EXPECT_NEAR(water().a, alpha, 1e-6f) << "y " << y;
    EXPECT_NEAR(swimmer->color2.a, alpha, 1e-6f);
  }
  swimmer->Setup();
  // The last row left alpha at -0.2, so equality here shows that Setup restores the whole starting
  // colour.
  EXPECT_EQ(water(), swimmer->color1);
}

TEST_F(SwimmerBench, TrapContactStepsBackDamagesAndFailsAfterOneAndAHalfSeconds) {
  world.step(0.1);
  swimmer->StartGame();
  swimmer->transform().setPosition({0, -2, 40});
  // The box spans z 40 to 40.5 and beyond, so it already overlaps the swimmer at 40, and the
  // contact needs no forward movement.
  volume("Trap", {0, -2, 40.5f}, "Trap");
  double t = 0;
  world.step(0.0);  // the contact starts in this frame's physics
  EXPECT_FALSE(swimmer->live());
  EXPECT_TRUE(near(pos(), {0, -2, 38}));
  EXPECT_EQ(animator().currentStateName(), "damage");
  // The time limit ends the loop if no step is ever broadcast, and the assertion below then fails
  // instead of the test hanging.
  while (steps.empty() && t < 3) {
    world.step(0.1);
    t += 0.1;
  }
  ASSERT_EQ(steps, std::vector<GameStep>{GameStep::Fail});
  // Time is sampled in steps of 0.1 s, so the result may be one step off; the tiny extra absorbs
  // rounding in the sum.
  EXPECT_NEAR(t, 1.5, 0.1 + 1e-9);
  EXPECT_EQ(pos(), Vector3(0, 0, 38));  // risen meanwhile, no further forward
}

// Rising from -2 at 4 units per second takes 0.5 s, which is when the effects must appear; Success
// follows 1.5 s later, about 2 s after the contact.
TEST_F(SwimmerBench, GoalContactWaitsToSurfaceShowsTheEffectsThenSucceeds) {
  world.step(0.1);
  swimmer->Setup();
  EXPECT_FALSE(win1->activeSelf());
  swimmer->StartGame();
  swimmer->transform().setPosition({0, -2, 100});
  volume("Goal", {0, -2, 100}, nullptr, true);
  world.step(0.0);
  EXPECT_EQ(animator().currentStateName(), "win");
  double t = 0, shownAt = -1;
  while (steps.empty() && t < 4) {
    world.step(0.05);
    t += 0.05;
    if (shownAt < 0 && win1->activeSelf()) {
      shownAt = t;
      EXPECT_TRUE(win2->activeSelf());
      EXPECT_EQ(pos().y, 0.0f);
    }
  }
  ASSERT_EQ(steps, std::vector<GameStep>{GameStep::Success});
  EXPECT_NEAR(shownAt, 0.5, 0.05 + 1e-9);
  EXPECT_NEAR(t - shownAt, 1.5, 0.05 + 1e-9);
  EXPECT_EQ(pos().z, 100.0f);
}

// Covers both near misses: a Tile that has no collider, and an overlapping trigger that has
// neither the Trap layer nor a Tile.
TEST_F(SwimmerBench, ASegmentWithoutATriggerAndPlainObjectsAreIgnored) {
  world.step(0.1);
  swimmer->StartGame();
  swimmer->transform().setPosition({0, -1, 10});
  engine::SceneObject& lane = world.createObject("Lane");
  lane.addComponent<Tile>();
  volume("Rock", {0, -1, 10}, nullptr);
  world.step(0.1);
  world.step(0.1);
  EXPECT_TRUE(swimmer->live());
  // One step alone reaches 10.5, so passing it proves the swimmer still moved in the step after
  // the overlap began.
  EXPECT_GT(pos().z, 10.5f);
}

TEST_F(SwimmerBench, SetupStopsARunningSequence) {
  world.step(0.1);
  swimmer->StartGame();
  swimmer->transform().setPosition({0, 0, 30});
  volume("Trap", {0, 0, 30}, "Trap");
  world.step(0.0);
  swimmer->Setup();  // a restart in the middle of the fail sequence
  EXPECT_EQ(pos(), Vector3(0, 3, 0));
  EXPECT_EQ(animator().currentStateName(), "idle");
  EXPECT_FALSE(wave->activeSelf());
  // Two seconds outlast the 1.5 s fail delay, so a sequence that survived Setup would have
  // broadcast Fail by now.
  for (int i = 0; i < 20; ++i) world.step(0.1);
  EXPECT_EQ(steps, std::vector<GameStep>{});
}

}  // namespace
