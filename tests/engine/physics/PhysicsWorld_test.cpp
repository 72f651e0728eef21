// Contacts through the frame loop: triggers enter once per contact, destroyed or disabled
// colliders end their contacts, collisions tell both sides, bodies move, and colliders come from
// scene files.
#include "engine/physics/PhysicsWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/core/Layers.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/Collider2D.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/platform/AssetFiles.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

/// Writes down every contact hook its object receives.
struct ContactLog : Component {
  // Names are kept instead of pointers, so the log can still be compared after the other object
  // has been destroyed.
  std::vector<std::string> triggers;
  std::vector<std::string> collisions;
  // A copy for checks made after the step has returned. The colliders it points to have to be
  // alive when it is read.
  std::optional<Collision> last;
  void onTriggerEnter(Collider& other) override { triggers.push_back(other.objectName()); }
  void onCollisionEnter(const Collision& c) override {
    collisions.push_back(c.collider->objectName());
    last = c;
  }
};
PELMORA_COMPONENT(ContactLog, "PhysicsTestContactLog") {}

class Physics : public ::testing::Test {
 protected:
  // At this step a speed of 5 moves a body 0.5 per frame, which the distances in the tests below
  // rely on.
  static constexpr double kDt = 0.1;
  World world;

  /// The game's swimmer: a kinematic body with a capsule along the lane, moved by its transform.
  SceneObject& swimmer(Vector3 at) {
    SceneObject& o = world.createObject("Swimmer");
    o.transform().setPosition(at);
    // Kinematic bodies ignore gravity and their own velocity, so the swimmer is exactly where a
    // test puts it.
    o.addComponent<Rigidbody>().setIsKinematic(true);
    auto& c = o.addComponent<CapsuleCollider>();
    c.setRadius(0.3f);
    // Height includes both caps: the inner segment is 1 - 2 * 0.3 = 0.4 long and the whole capsule
    // reaches 0.5 ahead and behind.
    c.setHeight(1.0f);
    // Directions 0, 1 and 2 are x, y and z, so this lays the capsule along the lane.
    c.setDirection(2);
    o.addComponent<ContactLog>();
    return o;
  }
  // Returns the object so that callers can chain a new position or a layer onto it. With radius
  // 0.4 it meets the swimmer within 0.9 along z.
  SceneObject& coin(Vector3 at, std::string name = "Coin") {
    SceneObject& o = world.createObject(std::move(name));
    o.transform().setPosition(at);
    auto& c = o.addComponent<SphereCollider>();
    c.setRadius(0.4f);
    c.setIsTrigger(true);
    o.addComponent<ContactLog>();
    return o;
  }
  // The object must carry a ContactLog, because the pointer is dereferenced without a check.
  static ContactLog& log(SceneObject& o) { return *o.getComponent<ContactLog>(); }
  PhysicsWorld& physics() { return world.system<PhysicsWorld>(); }
};

TEST_F(Physics, TriggerEntersOncePerContactNotEveryFrame) {
  SceneObject& s = swimmer({0, 0, -3});
  SceneObject& c = coin({0, 0, 0});
  // Swim through the coin at 0.5 per frame, then back through it.
  for (int i = 0; i < 12; ++i) {
    // The move comes before the step because contacts are worked out from where the transforms are
    // during it.
    s.transform().translate({0, 0, 0.5f}, Space::World);
    world.step(kDt);
  }
  // The swimmer overlaps the coin at z = -0.5, 0 and 0.5, three frames in a row, yet a single
  // entry is expected. It finishes at z = 3, well clear.
  EXPECT_EQ(log(s).triggers, std::vector<std::string>{"Coin"});
  EXPECT_EQ(log(c).triggers, std::vector<std::string>{"Swimmer"});
  EXPECT_EQ(physics().contactCount(), 0);
  for (int i = 0; i < 12; ++i) {
    s.transform().translate({0, 0, -0.5f}, Space::World);
    world.step(kDt);
  }
  // The first contact ended on the way out, so the return trip counts as a new one on both sides.
  EXPECT_EQ(log(s).triggers.size(), 2u);
  EXPECT_EQ(log(c).triggers.size(), 2u);
  // Because the coin is a trigger, the pair goes through the trigger hooks alone and no collision
  // hook runs.
  EXPECT_TRUE(log(s).collisions.empty());
}

TEST_F(Physics, SceneryWithoutBodiesReportsNothing) {
  SceneObject& a = coin({0, 0, 0}, "A");
  SceneObject& b = world.createObject("Trap");
  b.addComponent<BoxCollider>();
  b.addComponent<ContactLog>();
  world.step(kDt);
  world.step(kDt);
  EXPECT_TRUE(log(a).triggers.empty());
  EXPECT_TRUE(log(b).triggers.empty());
  // Both colliders are registered although they stay silent: what is missing is a Rigidbody on
  // either side of the pair.
  EXPECT_EQ(physics().colliderCount(), 2);
}

TEST_F(Physics, DestroyedColliderEndsItsContacts) {
  SceneObject& s = swimmer({0, 0, 0});
  SceneObject& c = coin({0, 0, 0});
  world.step(kDt);
  ASSERT_EQ(log(s).triggers.size(), 1u);
  ASSERT_EQ(physics().contactCount(), 1);

  world.destroy(c);  // gone at the end of the next frame
  // After this step c no longer refers to a live object, so what follows looks only at the counts
  // and the swimmer's log.
  world.step(kDt);
  // The contact is already gone from the count in the frame that removes the coin; no further step
  // is needed.
  EXPECT_EQ(physics().contactCount(), 0);
  EXPECT_EQ(physics().colliderCount(), 1);

  // A new coin in the same place is a new contact.
  coin({0, 0, 0}, "Coin2");
  world.step(kDt);
  EXPECT_EQ(log(s).triggers, (std::vector<std::string>{"Coin", "Coin2"}));
}

TEST_F(Physics, DisabledOrDeactivatedColliderEndsItsContactsAndEntersAgainWhenBack) {
  SceneObject& s = swimmer({0, 0, 0});
  SceneObject& c = coin({0, 0, 0});
  world.step(kDt);
  c.getComponent<SphereCollider>()->setEnabled(false);
  world.step(kDt);
  EXPECT_EQ(physics().contactCount(), 0);
  c.getComponent<SphereCollider>()->setEnabled(true);
  world.step(kDt);
  EXPECT_EQ(log(s).triggers.size(), 2u);
  c.setActive(false);
  world.step(kDt);
  EXPECT_EQ(physics().contactCount(), 0);
  c.setActive(true);
  world.step(kDt);
  // One enter each for the first touch, for enabling the component again and for activating the
  // object again.
  EXPECT_EQ(log(s).triggers.size(), 3u);
  EXPECT_EQ(log(c).triggers.size(), 3u);
}

// Copies are enabled first and placed after; what counts is where a collider is at the step.
TEST_F(Physics, CollidersJoinAtTheNextStepWhereTheyAreThenInTheOrderTheyWereEnabled) {
  SceneObject& s = swimmer({0, 0, 0});
  SceneObject& a = coin({0, 0, 50}, "A");
  // Created out of reach at z = 60 and then brought close. If the position at enabling time
  // counted, B would touch nothing.
  coin({0, 0, 60}, "B").transform().setPosition({0, 0, 0.1f});
  a.transform().setPosition({0, 0, 0.2f});
  // A leaves and comes back before the step: it now counts as enabled after B.
  a.getComponent<SphereCollider>()->setEnabled(false);
  a.getComponent<SphereCollider>()->setEnabled(true);
  // One that comes and goes before any step is never heard of.
  world.destroyImmediate(coin({0, 0, 0}, "Gone"));
  world.step(kDt);
  // A was created first but comes second, since switching it off and on moved it behind B in the
  // enabling order.
  EXPECT_EQ(log(s).triggers, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(physics().contactCount(), 2);
  // The swimmer, A and B; the collider that came and went between steps is not counted.
  EXPECT_EQ(physics().colliderCount(), 3);
}

// The game's coin pickup: the swimmer's hook destroys the coin. Destroying it at once, too,
// must not leave the coin's side with a dangling collider.
struct Collector : Component {
  bool immediate = false;
  void onTriggerEnter(Collider& other) override {
    if (immediate) {
      // The other object is gone before this hook returns, so the caller may not touch its
      // collider again, not even to tell the coin's own side.
      world().destroyImmediate(other.sceneObject());
    } else {
      world().destroy(other.sceneObject());
    }
  }
};

TEST_F(Physics, HookMayDestroyTheOtherObject) {
  for (bool immediate : {false, true}) {
    SCOPED_TRACE(immediate ? "destroyImmediate" : "destroy");
    SceneObject& s = swimmer({0, 0, 0});
    s.addComponent<Collector>().immediate = immediate;
    coin({0, 0, 0}, "First");
    // Also in reach of the swimmer, so both contacts begin in the same step and the loss of the
    // first coin must not disturb delivery for the second.
    coin({0, 0, 0.2f}, "Second");
    world.step(kDt);
    // A second step would reveal a coin reported twice or a contact left behind.
    world.step(kDt);
    EXPECT_EQ(log(s).triggers, (std::vector<std::string>{"First", "Second"}));
    // Looked up by name, as references to the coins would no longer be valid here.
    EXPECT_EQ(world.find("First"), nullptr);
    EXPECT_EQ(world.find("Second"), nullptr);
    EXPECT_EQ(physics().contactCount(), 0);
    // Clears the way for the next pass, where this swimmer would otherwise collect the new coins
    // as well.
    world.destroyImmediate(s);
  }
}

TEST_F(Physics, FailingHookIsLoggedAndTheOtherSideStillHears) {
  struct Throws : Component {
    void onTriggerEnter(Collider&) override { throw ArgumentError("bad trigger"); }
  };
  // Has to exist before the step so that it picks up the error logged there.
  LogCapture capture;
  SceneObject& s = swimmer({0, 0, 0});
  s.addComponent<Throws>();
  SceneObject& c = coin({0, 0, 0});
  world.step(kDt);
  EXPECT_EQ(capture.texts(LogLevel::Error).size(), 1u);
  EXPECT_EQ(log(c).triggers.size(), 1u);
  // The exception stops neither world.step() nor the swimmer's other component, so its log also
  // gets the entry.
  EXPECT_EQ(log(s).triggers.size(), 1u);
}

TEST_F(Physics, ProjectileHittingWallTellsBothSidesOnce) {
  SceneObject& wall = world.createObject("Wall");
  wall.transform().setPosition({0, 0, 3});
  wall.addComponent<BoxCollider>().setSize({4, 4, 1});
  wall.addComponent<ContactLog>();

  SceneObject& ball = world.createObject("Ball");
  auto& body = ball.addComponent<Rigidbody>();
  // Without gravity the ball keeps to a straight line along z, and each step adds exactly 5 * 0.1
  // = 0.5.
  body.setUseGravity(false);
  body.setVelocity({0, 0, 5});
  ball.addComponent<SphereCollider>().setRadius(0.25f);
  ball.addComponent<ContactLog>();

  // Face at z = 2.5: the ball reaches it after 2.25 units, in the step that moves it to 2.5.
  for (int i = 0; i < 4; ++i) world.step(kDt);
  EXPECT_TRUE(log(ball).collisions.empty());
  // The fifth step takes the ball from z = 2 to 2.5 and its front from 2.25 to 2.75, past the
  // wall's face. Bodies therefore move before contacts are searched within a step.
  world.step(kDt);
  ASSERT_EQ(log(ball).collisions, std::vector<std::string>{"Wall"});
  ASSERT_EQ(log(wall).collisions, std::vector<std::string>{"Ball"});
  world.step(kDt);
  EXPECT_EQ(log(ball).collisions.size(), 1u);

  const Collision& hit = *log(ball).last;
  EXPECT_EQ(hit.thisCollider, ball.getComponent<SphereCollider>());
  // This field is the other side's body, and the wall has none.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_EQ(&hit.sceneObject(), &wall);
  EXPECT_NEAR(hit.contact.normal.z, -1.0f, 1e-5f);  // from the wall towards the ball
  // Relative velocity is the other side's minus one's own: 0 - 5 for the ball, and 5 - 0 in the
  // wall's copy.
  EXPECT_NEAR(hit.relativeVelocity.z, -5.0f, 1e-5f);
  const Collision& taken = *log(wall).last;
  EXPECT_EQ(taken.rigidbody, &body);
  EXPECT_NEAR(taken.contact.normal.z, 1.0f, 1e-5f);
  EXPECT_NEAR(taken.relativeVelocity.z, 5.0f, 1e-5f);
  EXPECT_TRUE(log(ball).triggers.empty());
}

TEST_F(Physics, BodiesFallUnlessKinematicOrWithoutGravity) {
  SceneObject& falling = world.createObject("Falling");
  falling.addComponent<Rigidbody>();
  SceneObject& floating = world.createObject("Floating");
  floating.addComponent<Rigidbody>().setUseGravity(false);
  SceneObject& held = world.createObject("Held");
  auto& heldBody = held.addComponent<Rigidbody>();
  heldBody.setIsKinematic(true);
  // A velocity on a kinematic body is stored but does not move it, which the last check confirms.
  heldBody.setVelocity({1, 0, 0});
  world.step(kDt);
  world.step(kDt);
  // Velocity first, then position: v = -0.981, -1.962; y = -0.0981, -0.2943.
  EXPECT_NEAR(falling.getComponent<Rigidbody>()->velocity().y, -1.962f, 1e-5f);
  EXPECT_NEAR(falling.transform().position().y, -0.2943f, 1e-5f);
  EXPECT_EQ(floating.transform().position(), Vector3::zero());
  EXPECT_EQ(held.transform().position(), Vector3::zero());
}

TEST_F(Physics, ColliderBelowABodyMovesWithItAndBothObjectsHear) {
  SceneObject& root = world.createObject("Body");
  root.addComponent<Rigidbody>().setIsKinematic(true);
  root.addComponent<ContactLog>();
  SceneObject& part = world.createObject("Part", &root.transform());
  part.transform().setLocalPosition({0, 0, 1});
  part.addComponent<BoxCollider>().setIsTrigger(true);
  part.addComponent<ContactLog>();
  SceneObject& target = coin({0, 0, 5}, "Target");

  // The collider has no body on its own object, so the one on the parent is found, and this works
  // before any step has run.
  EXPECT_EQ(part.getComponent<BoxCollider>()->attachedRigidbody(), root.getComponent<Rigidbody>());
  // Moving the root to 3.5 carries the part to z = 4.5, half a unit from the target's centre, of
  // which the coin's radius covers 0.4.
  root.transform().setPosition({0, 0, 3.5f});
  world.step(kDt);
  EXPECT_EQ(log(part).triggers, std::vector<std::string>{"Target"});
  EXPECT_EQ(log(root).triggers, std::vector<std::string>{"Target"});
  // The target is told the object that holds the collider, not the parent that holds the body.
  EXPECT_EQ(log(target).triggers, std::vector<std::string>{"Part"});
}

TEST_F(Physics, BodyAddedLaterMakesSceneryCollidersLive) {
  SceneObject& a = coin({0, 0, 0}, "A");
  SceneObject& b = world.createObject("B");
  b.addComponent<SphereCollider>();
  world.step(kDt);
  EXPECT_TRUE(log(a).triggers.empty());
  // The collider was enabled long before; adding a body must make it count at the next step
  // without enabling it again.
  auto& body = b.addComponent<Rigidbody>();
  body.setIsKinematic(true);
  world.step(kDt);
  EXPECT_EQ(log(a).triggers, std::vector<std::string>{"B"});
  // Only the body goes. The collider stays in place, but its pair with A now has no body and so
  // the contact ends.
  world.destroyImmediate(body);
  world.step(kDt);
  EXPECT_EQ(physics().contactCount(), 0);
}

TEST_F(Physics, ShapesFollowTransformsAndScale) {
  SceneObject& parent = world.createObject("Parent");
  parent.transform().setLocalScale({2, 2, 2});
  parent.transform().setPosition({0, 0, 10});
  parent.transform().setRotation(Quaternion::angleAxis(90, Vector3::up()));
  SceneObject& child = world.createObject("Child", &parent.transform());
  child.transform().setLocalPosition({1, 0, 0});
  // Multiplied with the parent's scale this gives 2, 6 and 2 along the child's own axes.
  child.transform().setLocalScale({1, 3, 1});

  auto& box = child.addComponent<BoxCollider>();
  box.setCenter({0, 0, 1});
  box.setSize({1, 1, -2});
  // Read directly after the setters with no step in between, so the shape follows the current
  // transform and settings.
  auto box_ = std::get<BoxShape>(box.worldShape());
  // Local (1, 0, 1) scaled by 2 and turned 90 degrees about y: x' = z, z' = -x.
  EXPECT_NEAR(box_.center.x, 2, 1e-5f);
  // The scaled offset (2, 0, 2) turns into (2, 0, -2), and the parent's z of 10 brings the centre
  // to z = 8.
  EXPECT_NEAR(box_.center.z, 8, 1e-5f);
  EXPECT_NEAR(box_.halfExtents.x, 1, 1e-5f);
  EXPECT_NEAR(box_.halfExtents.y, 3, 1e-5f);
  // The sign of a size is dropped: 2 * 2 / 2 = 2, never a negative half extent, which a shape may
  // not have.
  EXPECT_NEAR(box_.halfExtents.z, 2, 1e-5f);

  auto& sphere = child.addComponent<SphereCollider>();
  // A ball cannot stretch, so the largest of the three scales, 6, applies to its radius.
  EXPECT_NEAR(std::get<SphereShape>(sphere.worldShape()).radius, 0.5f * 6, 1e-5f);

  auto& capsule = child.addComponent<CapsuleCollider>();
  capsule.setDirection(0);
  capsule.setRadius(0.5f);
  capsule.setHeight(1.5f);  // 3 units scaled, but never shorter than the 6-unit diameter
  auto cap = std::get<CapsuleShape>(capsule.worldShape());
  // The radius takes the larger scale of the two axes across the capsule, y with 6 and not z with
  // 2, while the height takes the scale along it.
  EXPECT_NEAR(cap.radius, 3, 1e-5f);
  // With no length left between the caps, both ends fall on one point and the capsule acts as a
  // ball.
  EXPECT_NEAR(Vector3::distance(cap.a, cap.b), 0, 1e-5f);
  capsule.setHeight(10);  // 20 long: the segment is 20 - 6 = 14, along the turned x axis (world -z)
  cap = std::get<CapsuleShape>(capsule.worldShape());
  EXPECT_NEAR(std::fabs(cap.a.z - cap.b.z), 14, 1e-4f);
  EXPECT_NEAR(cap.a.x, cap.b.x, 1e-4f);
  EXPECT_THROW(capsule.setDirection(3), ArgumentOutOfRangeError);
}

TEST_F(Physics, NonFiniteColliderIsLeftOutWithOneWarning) {
  LogCapture capture;
  SceneObject& s = swimmer({0, 0, 0});
  SceneObject& c = coin({0, 0, 0});
  world.step(kDt);
  c.getComponent<SphereCollider>()->setRadius(NAN);
  world.step(kDt);
  // A second step with the bad radius checks that the warning is not repeated each frame.
  world.step(kDt);
  EXPECT_EQ(physics().contactCount(), 0);
  EXPECT_EQ(capture.texts(LogLevel::Warning).size(), 1u);
  c.getComponent<SphereCollider>()->setRadius(0.4f);
  world.step(kDt);
  // Once the radius is finite the coin joins again, and the swimmer hears it as a new contact.
  EXPECT_EQ(log(s).triggers.size(), 2u);
}

TEST_F(Physics, CollidersAndBodiesLoadFromSceneFiles) {
  // Asset paths resolve against the test data for as long as this object is in scope.
  ScopedAssetRoot root(PELMORA_TEST_DATA);
  world.loadScene("Scenes/Physics");
  auto* body = world.find("Swimmer")->getComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_TRUE(body->isKinematic());
  EXPECT_FALSE(body->useGravity());
  EXPECT_EQ(body->velocity(), (Vector3{0, 0, 5}));
  auto* capsule = world.find("Swimmer")->getComponent<CapsuleCollider>();
  EXPECT_EQ(capsule->direction(), 2);
  EXPECT_FLOAT_EQ(capsule->height(), 1.2f);
  EXPECT_EQ(capsule->center(), (Vector3{0, 0.1f, 0}));
  EXPECT_TRUE(world.find("Coin")->getComponent<SphereCollider>()->isTrigger());
  EXPECT_EQ(world.find("Segment")->getComponent<BoxCollider>()->size(), (Vector3{6, 1, 50}));
  auto* button = world.find("Button")->getComponent<BoxCollider2D>();
  EXPECT_FALSE(button->enabled());
  EXPECT_EQ(button->size(), (Vector2{2, 1}));
  // The capsule, the sphere and the box of Swimmer, Coin and Segment; the 2D collider on Button is
  // not among them.
  EXPECT_EQ(physics().colliderCount(), 3);

  world.find("Coin")->addComponent<ContactLog>();
  world.step(kDt);  // the kinematic swimmer's capsule reaches the coin only when moved
  EXPECT_TRUE(world.find("Coin")->getComponent<ContactLog>()->triggers.empty());
  world.find("Swimmer")->transform().setPosition({0, 0, -0.5f});
  world.step(kDt);
  EXPECT_EQ(world.find("Coin")->getComponent<ContactLog>()->triggers, std::vector<std::string>{"Swimmer"});

  try {
    world.loadScene("Scenes/BadCapsule");
    FAIL() << "loaded a capsule with direction 3";
  } catch (const AssetError& e) {
    // The message has to name both the field and the scene, so that whoever edits the file can
    // find the bad value.
    EXPECT_NE(std::string(e.what()).find("direction"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("BadCapsule"), std::string::npos) << e.what();
  }
}

// How the swimmer sorts what it touches: by the other object's layer, looked up by name in the
// project's layer settings.
struct LaneSorter : Component {
  std::vector<std::string> seen;
  void onTriggerEnter(Collider& other) override {
    int layer = other.sceneObject().layer();
    if (layer == LayerMask::NameToLayer("Trap")) {
      seen.push_back("trap " + other.objectName());
    } else if (layer == LayerMask::NameToLayer("Cash")) {
      seen.push_back("cash " + other.objectName());
      // Deferred destruction leaves the coin alive for the remaining hooks of this frame.
      world().destroy(other.sceneObject());
    } else {
      seen.push_back("other " + other.objectName());
    }
  }
};

TEST_F(Physics, ContactsSortedByLayerNames) {
  // The sorter needs two different layers here: if both names gave the same number, its first
  // branch would also take the coins.
  ASSERT_EQ(LayerMask::NameToLayer("Trap"), 8);
  ASSERT_EQ(LayerMask::NameToLayer("Cash"), 9);
  SceneObject& s = swimmer({0, 0, -5});
  auto& sorter = s.addComponent<LaneSorter>();
  coin({0, 0, 0}, "Coin").setLayer(LayerMask::NameToLayer("Cash"));
  // At y = -1 it is out of reach, since the capsule's 0.3 and the coin's 0.4 add up to only 0.7.
  coin({0, -1, 2}, "Deep coin").setLayer(LayerMask::NameToLayer("Cash"));
  SceneObject& trap = world.createObject("Spikes");
  trap.setLayer(LayerMask::NameToLayer("Trap"));
  trap.transform().setPosition({0, 0, 4});
  trap.addComponent<BoxCollider>().setIsTrigger(true);
  coin({0, 0, 6}, "Plain");

  // 24 frames of 0.5 take the swimmer from z = -5 to 7, past the objects at 0, 4 and 6 in that
  // order.
  for (int i = 0; i < 24; ++i) {
    s.transform().translate({0, 0, 0.5f}, Space::World);
    world.step(kDt);
  }
  // The deep coin lies below the swimmer's path; the coin is collected once and removed.
  EXPECT_EQ(sorter.seen, (std::vector<std::string>{"cash Coin", "trap Spikes", "other Plain"}));
  EXPECT_EQ(world.find("Coin"), nullptr);
  EXPECT_NE(world.find("Deep coin"), nullptr);
}

TEST_F(Physics, InstantiatedCopyHasItsOwnContacts) {
  SceneObject& s = swimmer({0, 0, 0});
  SceneObject& original = coin({0, 0, 0}, "Original");
  world.step(kDt);
  SceneObject& copy = *world.instantiate(original);
  // Emptied so that the next check sees just what the copy hears itself, whatever the log held
  // when it was copied.
  copy.getComponent<ContactLog>()->triggers.clear();
  world.step(kDt);
  EXPECT_EQ(log(copy).triggers, std::vector<std::string>{"Swimmer"});
  // One entry for the original and one for the copy: the contact that was already there is not
  // announced again.
  EXPECT_EQ(log(s).triggers.size(), 2u);
  EXPECT_EQ(physics().contactCount(), 2);
  EXPECT_TRUE(copy.getComponent<SphereCollider>()->isTrigger());
}

}  // namespace
}  // namespace pelmora::engine
