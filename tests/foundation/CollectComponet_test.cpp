// CollectComponet: depth-first collection below a transform and detaching of carrying subtrees.
#include "foundation/CollectComponet.h"

#include <gtest/gtest.h>

#include "engine/core/World.h"

using namespace pelmora;

using engine::SceneObject;
using engine::Transform;
using engine::World;

namespace {

// Builds small object trees in a World and runs CollectComponet over them with Mark as the
// component type sought. The id in a Mark tells which object, and which of several Marks on it,
// was found, so the order of a collection can be compared as a list of numbers. Detaching is
// checked through parent pointers and world positions instead.
class Mark : public engine::Component {
 public:
  int id = 0;
};

class CollectTest : public ::testing::Test {
 protected:
  // A markId of 0 means no Mark is added, which is how the tests make objects that carry nothing.
  SceneObject& make(const char* name, SceneObject* parent, int markId = 0) {
    SceneObject& o = world.createObject(name, parent ? &parent->transform() : nullptr);
    if (markId) o.addComponent<Mark>().id = markId;
    return o;
  }
  World world;
};

std::vector<int> ids(const std::vector<Mark*>& marks) {
  std::vector<int> out;
  for (Mark* m : marks) out.push_back(m->id);
  return out;
}

TEST_F(CollectTest, CollectAppendsInPreOrderIncludingInactiveButNotTheParent) {
  SceneObject& root = make("Root", nullptr, 99);
  std::vector<Mark*> found;
  // An entry already in the list shows that Collect appends and does not clear. It belongs to no
  // object and serves only as a pointer.
  Mark sentinel;
  found.push_back(&sentinel);
  CollectComponet<Mark>::Collect(found, root.transform());
  // Root carries Mark 99 itself, so a size of 1 also shows that the starting transform is left
  // out.
  EXPECT_EQ(found.size(), 1u);  // no children: unchanged

  SceneObject& a = make("A", &root, 1);
  // A second Mark on the same object: both must be found, 1 before 2, before the search goes down
  // to A1.
  a.addComponent<Mark>().id = 2;
  make("A1", &a, 3);
  SceneObject& b = make("B", &root);
  make("B1", &b, 4).setActive(false);
  CollectComponet<Mark>::Collect(found, root.transform());
  found.erase(found.begin());
  EXPECT_EQ(ids(found), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(CollectTest, DetachChildrenFreesEveryTopmostCarrierAndSearchesTheRest) {
  SceneObject& root = make("Root", nullptr);
  root.transform().setLocalPosition({0, 0, 10});
  SceneObject& first = make("First", &root, 1);
  SceneObject& second = make("Second", &root, 2);
  SceneObject& plain = make("Plain", &root);
  SceneObject& nested = make("Nested", &plain, 3);
  SceneObject& underFirst = make("UnderFirst", &first, 4);
  nested.transform().setLocalPosition({1, 0, 0});

  // Plain has no Mark, so it stays and is searched, which frees Nested. UnderFirst has a Mark but
  // stays with First, because the search stops at a carrier it detaches.
  CollectComponet<Mark>::DetachChildren(root.transform());
  EXPECT_EQ(first.transform().parent(), nullptr);
  EXPECT_EQ(second.transform().parent(), nullptr);
  EXPECT_EQ(plain.transform().parent(), &root.transform());
  EXPECT_EQ(nested.transform().parent(), nullptr);
  EXPECT_EQ(underFirst.transform().parent(), &first.transform());
  // Root at (0, 0, 10) plus the local offset (1, 0, 0) gives (1, 0, 10), which must survive the
  // loss of the parent.
  EXPECT_EQ(nested.transform().position().z, 10);  // world placement kept
  EXPECT_EQ(nested.transform().position().x, 1);
}

TEST_F(CollectTest, MissingParentIsACallerError) {
  std::vector<Mark*> found;
  EXPECT_THROW(CollectComponet<Mark>::Collect(found, engine::Ref<Transform>()),
               engine::MissingReferenceError);
  EXPECT_THROW(CollectComponet<Mark>::DetachChildren(engine::Ref<Transform>()),
               engine::MissingReferenceError);
}

}  // namespace
