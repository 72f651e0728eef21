// Transform placement maths and hierarchy edits.
#include <gtest/gtest.h>

#include "engine/core/Event.h"
#include "engine/core/World.h"

using namespace pelmora;

using namespace engine;

namespace {

// Compares axis by axis with an absolute tolerance, since rotations leave rounding errors that an
// exact comparison would reject.
void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// Scale applies first, then rotation, then position: the child's (0,0,1) doubles to (0,0,2), yaw
// 90 turns it to (2,0,0), and the parent's position makes it (12,0,0). Setting a world position
// runs this backwards: (10,4,0) less (10,0,0) is (0,4,0), which yaw leaves alone and the scale
// halves to (0,2,0).
TEST(Transform, WorldAndLocalThroughParents) {
  World w;
  Transform& p = w.createObject("P").transform();
  Transform& c = w.createObject("C", &p).transform();
  p.setLocalPosition({10, 0, 0});
  p.setLocalRotation(Quaternion::euler(0, 90, 0));
  p.setLocalScale({2, 2, 2});
  c.setLocalPosition({0, 0, 1});
  expectNear(c.position(), {12, 0, 0});
  expectNear(c.forward(), {1, 0, 0});
  expectNear(c.lossyScale(), {2, 2, 2});
  expectNear(c.inverseTransformPoint(c.position()), {0, 0, 0});
  expectNear(p.inverseTransformPoint({12, 0, 0}), {0, 0, 1});
  c.setPosition({10, 4, 0});
  expectNear(c.localPosition(), {0, 2, 0});
}

// With true the world position stays and the local one is recomputed, 1 - 5 = -4 on x. With false
// the local values stay and the world position shifts, 1 + 5 = 6.
TEST(Transform, SetParentKeepsWorldPlacementOrLocalValues) {
  World w;
  Transform& p = w.createObject("P").transform();
  p.setLocalPosition({5, 0, 0});
  Transform& a = w.createObject("A").transform();
  a.setLocalPosition({1, 1, 1});
  a.setParent(&p, true);
  expectNear(a.position(), {1, 1, 1});
  expectNear(a.localPosition(), {-4, 1, 1});
  Transform& b = w.createObject("B").transform();
  b.setLocalPosition({1, 1, 1});
  b.setParent(&p, false);
  expectNear(b.position(), {6, 1, 1});
  EXPECT_EQ(p.childCount(), 2);
  // A parent cannot go under its own child, as that would close a loop in the hierarchy.
  EXPECT_THROW(p.setParent(&a), ArgumentError);
  p.detachChildren();
  EXPECT_EQ(p.childCount(), 0);
  expectNear(b.position(), {6, 1, 1});
  EXPECT_THROW(p.getChild(0), ArgumentOutOfRangeError);
}

TEST(Transform, EulerOrderIsZThenXThenY) {
  // Pitch 90 then yaw 90: forward goes down first, then stays down.
  Quaternion q = Quaternion::euler(90, 90, 0);
  expectNear(q * Vector3::forward(), {0, -1, 0});
  // Yaw alone turns forward to +x; pitch is applied before yaw so right stays horizontal.
  expectNear(q * Vector3::right(), {0, 0, -1});
  expectNear(Quaternion::euler(0, 0, 90) * Vector3::right(), {0, 1, 0});
  // Angles to quaternion and back adds rounding in both directions, hence the wider tolerance.
  Vector3 e = Quaternion::euler(30, 45, 60).eulerAngles();
  expectNear(e, {30, 45, 60}, 1e-3f);
}

// By default translate moves along the object's own axes, so after yaw 90 a step of 2 on z lands
// on world x. rotateAround turns the orientation along with the position: (1,0,0) swings to
// (0,0,-1) and forward becomes +x.
TEST(Transform, TranslateRotateAroundLookAt) {
  World w;
  Transform& t = w.createObject("T").transform();
  t.setRotation(Quaternion::euler(0, 90, 0));
  t.translate({0, 0, 2});
  expectNear(t.position(), {2, 0, 0});
  t.translate({0, 0, 2}, Space::World);
  expectNear(t.position(), {2, 0, 2});
  t.setPosition({1, 0, 0});
  t.setRotation(Quaternion::identity());
  t.rotateAround({0, 0, 0}, Vector3::up(), 90);
  expectNear(t.position(), {0, 0, -1});
  expectNear(t.forward(), {1, 0, 0});
  t.lookAt(Vector3{0, 0, 5});
  expectNear(t.forward(), {0, 0, 1});
}

// Transform::find takes a path below the transform and gives null when a step is missing, while
// World::find starts with the root's name. Moving B to the front pushes A to index 1.
TEST(Transform, FindAndSiblings) {
  World w;
  Transform& root = w.createObject("Root").transform();
  Transform& a = w.createObject("A", &root).transform();
  Transform& b = w.createObject("B", &root).transform();
  w.createObject("Leaf", &b);
  EXPECT_EQ(root.find("B/Leaf")->sceneObject().name(), "Leaf");
  EXPECT_EQ(root.find("A/Leaf"), nullptr);
  b.setAsFirstSibling();
  EXPECT_EQ(&root.getChild(0), &b);
  EXPECT_EQ(a.getSiblingIndex(), 1);
  EXPECT_EQ(w.find("Root/B/Leaf")->name(), "Leaf");
}

// Listeners record id * 100 + v, so the output shows who ran and in which order: 107, 207, then
// the lambda's plain 7. Methods are removed by object and method, the lambda by the token that add
// returned.
TEST(Event, RunsInOrderAddedAndRemovesByIdentity) {
  struct L {
    std::vector<int>* out;
    int id;
    void on(int v) { out->push_back(id * 100 + v); }
  };
  std::vector<int> out;
  L a{&out, 1}, b{&out, 2};
  Event<int> e;
  e(5);  // no listeners: nothing happens
  e.add(&a, &L::on);
  e.add(&b, &L::on);
  auto token = e.add([&](int v) { out.push_back(v); });
  e(7);
  EXPECT_EQ(out, (std::vector<int>{107, 207, 7}));
  e.remove(&a, &L::on);
  e.remove(token);
  out.clear();
  e(1);
  EXPECT_EQ(out, (std::vector<int>{201}));
}

// Destroying the object takes its transform along, so both references go missing, and get() gives
// null where -> on an empty reference throws.
TEST(Ref, MissingWhenEmptyOrDestroyed) {
  World w;
  Ref<SceneObject> empty;
  EXPECT_FALSE(empty);
  EXPECT_THROW(empty->name(), MissingReferenceError);
  SceneObject& o = w.createObject("O");
  Ref<SceneObject> r(o);
  Ref<Transform> t(o.transform());
  EXPECT_TRUE(r);
  w.destroyImmediate(o);
  EXPECT_FALSE(r);
  EXPECT_FALSE(t);
  EXPECT_EQ(r.get(), nullptr);
  // A new object in the same slot does not revive the old reference.
  SceneObject& n = w.createObject("N");
  EXPECT_FALSE(r);
  EXPECT_TRUE(Ref<SceneObject>(n));
}

}  // namespace
