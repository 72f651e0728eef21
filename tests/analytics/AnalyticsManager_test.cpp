// Analytics start-up through the component: at launch, or on the tracking answer on iOS.
#include "analytics/AnalyticsManager.h"

#include "engine/core/World.h"
#include "tests/analytics/AnalyticsTestSupport.h"

using namespace pelmora;

namespace {

using analytics::TrackingAuthorization;
using engine::RuntimePlatform;

// Launches the analytics component in a fresh world and counts how often the shared service is
// initialised. launch adds the component without stepping the world and frames does the stepping,
// so a test can tell apart what happens on launch, during frames and on a delivered tracking
// answer. The service outlives each world, so the tests that loop reset it at the start of each
// round.
class AnalyticsManagerTest : public analyticstest::AnalyticsFixture {
 protected:
  AnalyticsManager& launch(engine::World& world) {
    return world.createObject("Analytics").addComponent<AnalyticsManager>();
  }
  void frames(engine::World& world, int n) {
    for (int i = 0; i < n; ++i) world.step(1.0 / 60.0);
  }
};

TEST_F(AnalyticsManagerTest, OtherPlatformsInitialiseOnceBeforeTheFirstFrame) {
  for (RuntimePlatform platform : {RuntimePlatform::Android, RuntimePlatform::LinuxPlayer}) {
    engine::ScopedPlatform running(platform);
    service().reset();
    engine::World world;
    EXPECT_EQ(launch(world).typeName(), "AnalyticsManager");
    EXPECT_EQ(service().initialiseCount(), 0);
    frames(world, 3);
    EXPECT_EQ(service().initialiseCount(), 1) << engine::toString(platform);
  }
  // Both counts cover the whole loop: Android adds one outbox line and no warning, LinuxPlayer one
  // warning and no line.
  EXPECT_EQ(outboxLines().size(), 1u) << "only Android has keys";
  EXPECT_EQ(log.texts(engine::LogLevel::Warning).size(), 1u) << "the desktop's warning";
  expectNoSecretAnywhere();
}

TEST_F(AnalyticsManagerTest, IosWaitsForAnyTrackingAnswer) {
  engine::ScopedPlatform ios(RuntimePlatform::IPhonePlayer);
  for (auto answer : {TrackingAuthorization::NotDetermined, TrackingAuthorization::Restricted,
                      TrackingAuthorization::Denied, TrackingAuthorization::Authorized}) {
    SCOPED_TRACE(analytics::toString(answer));
    // The reset must also forget the previous round's answer; a kept one would initialise the
    // service at launch and break the zero expected below.
    service().reset();
    engine::World world;
    launch(world);
    frames(world, 3);
    EXPECT_EQ(service().initialiseCount(), 0) << "launch alone does not initialise";
    EXPECT_FALSE(service().sessionActive());
    service().deliverTrackingAuthorization(answer);
    EXPECT_EQ(service().initialiseCount(), 1);
    EXPECT_TRUE(service().sessionActive());
    service().deliverTrackingAuthorization(TrackingAuthorization::Authorized);
    EXPECT_EQ(service().initialiseCount(), 2) << "a later answer initialises again";
  }
  expectNoSecretAnywhere();
}

TEST_F(AnalyticsManagerTest, AnAnswerAfterTheManagerIsGoneReachesNoOne) {
  engine::ScopedPlatform ios(RuntimePlatform::IPhonePlayer);
  engine::World world;
  engine::SceneObject& object = launch(world).sceneObject();
  frames(world, 1);
  world.destroy(object);
  frames(world, 1);
  service().deliverTrackingAuthorization(TrackingAuthorization::Denied);
  EXPECT_EQ(service().initialiseCount(), 0);

  // The kept answer starts the service once a manager is back.
  launch(world);
  // No frame is stepped before this check, so the kept answer has to be acted on during launch
  // itself.
  EXPECT_EQ(service().initialiseCount(), 1);
}

}  // namespace
