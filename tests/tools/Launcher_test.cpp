// The demo launcher and projectile together: launch attempts at 1 s, 2.5 s, 4 s ... after the
// first frame, one projectile in flight at a time, none while inactive; a hit leaves one
// timed explosion and the trail behind.
#include "tools/Launcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/SphereCollider.h"
#include "tools/Projectile.h"

using namespace pelmora;

namespace launchtest {

/// Notes the game time at which each copy of its object is made.
struct Stamp : engine::Component {
  static std::vector<double>& times() {
    static std::vector<double> t;
    return t;
  }
  void onCreate() override { times().push_back(world().time().timeAsDouble()); }
};

}  // namespace launchtest

PELMORA_COMPONENT(launchtest::Stamp, "LauncherTestStamp") {}

namespace {

using namespace engine;
using launchtest::Stamp;

bool near(Vector3 a, Vector3 b) { return (a - b).magnitude() < 1e-3f; }

class LauncherFixture : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.125;  // exact in binary, so frame times land on the attempts
  LogCapture log;
  World world;
  SceneObject& boom = world.createTemplateObject("Boom");
  SceneObject& rocket = world.createTemplateObject("Rocket");
  Projectile& projectile = rocket.addComponent<Projectile>();
  SceneObject& launcherObject = world.createObject("Launcher");
  Launcher& launcher = launcherObject.addComponent<Launcher>();

  void SetUp() override {
    Stamp::times().clear();
    auto& body = rocket.addComponent<Rigidbody>();
    body.setUseGravity(false);
    rocket.addComponent<SphereCollider>().setRadius(0.25f);
    rocket.addComponent<Stamp>();
    world.createTemplateObject("Trail", &rocket.transform()).transform().setLocalPosition({0, 0, -0.5f});
    projectile.Explosion = boom;
    projectile.destroy = 0.5f;
    launcher.prefab = body;
  }
  /// Steps until game time `t` (the first frame is at kDt).
  void runUntil(double t) {
    while (world.time().timeAsDouble() + kDt <= t + 1e-9) world.step(kDt);
  }
  std::vector<SceneObject*> named(const std::string& name) const {
    std::vector<SceneObject*> out;
    world.forEachObject(
        [&](SceneObject& o) {
          if (o.name() == name) out.push_back(&o);
        },
        true);
    return out;
  }
  SceneObject& wall(const char* name, Vector3 at, Vector3 size) {
    SceneObject& w = world.createObject(name);
    w.transform().setPosition(at);
    w.addComponent<BoxCollider>().setSize(size);
    return w;
  }
};

TEST_F(LauncherFixture, AttemptsEveryIntervalFromOneSecondLaunchingOnlyWhenFreeAndActive) {
  launcherObject.transform().setPosition({2, 1, 0});
  launcherObject.transform().setEulerAngles({0, 90, 0});  // the launch goes along world +z anyway
  const double start = kDt;                               // onStart runs in the first frame

  runUntil(start + 1.0);
  ASSERT_EQ(Stamp::times(), std::vector<double>{start + 1.0});
  Ref<Rigidbody> first(launcher.projectile());
  ASSERT_TRUE(first);
  EXPECT_EQ(first->transform().parent(), &launcherObject.transform());
  EXPECT_TRUE(near(first->transform().position(), {2, 1, 0}));
  EXPECT_TRUE(near(first->velocity(), {0, 0, 5}));
  runUntil(start + 1.5);
  EXPECT_TRUE(near(first->transform().position(), {2, 1, 2.5f}));

  runUntil(start + 3.0);  // the attempt at 2.5 s found the first one still flying
  world.destroy(first->sceneObject());
  runUntil(start + 4.2);  // ... and the one at 4 s launched again
  EXPECT_EQ(Stamp::times(), (std::vector<double>{start + 1.0, start + 4.0}));
  world.destroy(launcher.projectile()->sceneObject());

  runUntil(start + 5.0);
  launcherObject.setActive(false);  // the attempt at 5.5 s finds it inactive
  runUntil(start + 6.0);
  launcherObject.setActive(true);
  runUntil(start + 7.0);
  EXPECT_EQ(Stamp::times(), (std::vector<double>{start + 1.0, start + 4.0, start + 7.0}));
}

TEST_F(LauncherFixture, AHitLeavesOneTimedExplosionAndTheTrailInPlace) {
  // Two wall halves meet where the projectile flies, so it touches both in one step.
  wall("WallLeft", {-1, 0, 3}, {2, 4, 1});
  wall("WallRight", {1, 0, 3}, {2, 4, 1});

  while (named("Boom (Clone)").empty()) {
    ASSERT_LT(world.time().timeAsDouble(), 3.0) << "no hit";
    world.step(kDt);
  }
  const double hit = world.time().timeAsDouble();
  auto booms = named("Boom (Clone)");
  ASSERT_EQ(booms.size(), 1u);
  Ref<SceneObject> explosion(booms[0]);
  EXPECT_FALSE(launcher.projectile()) << "destroyed at the end of the hit frame";
  EXPECT_TRUE(named("Rocket (Clone)").empty());

  auto trails = named("Trail");
  ASSERT_EQ(trails.size(), 1u);
  Ref<SceneObject> trail(trails[0]);
  EXPECT_EQ(trail->transform().parent(), nullptr);
  const Vector3 hitAt = explosion->transform().position();
  EXPECT_GE(hitAt.z + 0.25f, 2.5f);  // the sphere touches the wall's front face
  EXPECT_TRUE(near(trail->transform().position(), hitAt + Vector3(0, 0, -0.5f)));

  runUntil(hit + 0.375);
  EXPECT_TRUE(explosion);
  runUntil(hit + 0.5);
  EXPECT_FALSE(explosion);
  EXPECT_TRUE(trail);
  EXPECT_TRUE(near(trail->transform().position(), hitAt + Vector3(0, 0, -0.5f)));

  // With the projectile gone, the next attempt (2.625 s) launches again.
  runUntil(2.625);
  EXPECT_TRUE(launcher.projectile());
  EXPECT_TRUE(log.lines().empty());
}

TEST_F(LauncherFixture, AProjectileWithoutExplosionReportsItAndStaysWhole) {
  projectile.Explosion = nullptr;
  wall("Wall", {0, 0, 3}, {4, 4, 1});
  runUntil(2.0);
  Ref<Rigidbody> flying(launcher.projectile());
  ASSERT_TRUE(flying);
  EXPECT_EQ(flying->transform().childCount(), 1);
  EXPECT_EQ(log.texts(LogLevel::Error),
            std::vector<std::string>{
                "Projectile on 'Rocket (Clone)' failed in onCollisionEnter: Explosion is missing."});
}

}  // namespace
