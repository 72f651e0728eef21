// SceneHelper: destruction in play and editing mode, the children-destroying family, the
// finders, creating and attaching, layers, activity and the delayed call.
#include "foundation/SceneHelper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/Errors.h"

using namespace pelmora;

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using engine::World;

namespace {

// Component with a number and nothing else, so a test can tell several instances apart by value
// and compare lists of them as plain ints.
class Probe : public engine::Component {
 public:
  int id = 0;
};

// Googletest builds a new fixture for each test, so every test starts with its own World. Object
// names can therefore recur between tests, and a switch to editing mode through setPlaying(false)
// ends with the test that made it.
class SceneHelperTest : public ::testing::Test {
 protected:
  // Without a parent the object lands at the top of the scene. The world owns the result, so the
  // returned reference is good only until the object is destroyed; tests that ask whether an
  // object is gone hold it in a Ref, which then turns false.
  SceneObject& make(const std::string& name, SceneObject* parent = nullptr) {
    return world.createObject(name, parent ? &parent->transform() : nullptr);
  }
  // Lists direct children in sibling order, without filtering out inactive ones. Children whose
  // destruction is still pending are listed too, so comparing with a name list checks order and
  // removal together.
  static std::vector<std::string> childNames(const SceneObject& o) {
    std::vector<std::string> out;
    for (Transform* c : o.transform().children()) out.push_back(c->sceneObject().name());
    return out;
  }
  World world;
};

using Names = std::vector<std::string>;

// Compares axis by axis with a small tolerance because placements are floats. Angles are compared
// as plain numbers, so 360 would not pass for 0.
void expectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-4f);
  EXPECT_NEAR(a.y, b.y, 1e-4f);
  EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// The Ref serves as the witness: it stays true while the destruction is only queued and turns
// false once the object is gone. The same call is made in both modes, and only the playing one
// needs a step before the result shows.
TEST_F(SceneHelperTest, DestroyIsDeferredWhilePlayingAndImmediateInEditingMode) {
  SceneHelper::Destroy(Ref<SceneObject>());  // missing: nothing
  Ref<SceneObject> a = make("A");
  SceneHelper::Destroy(a);
  EXPECT_TRUE(a);
  world.step(0.1);
  EXPECT_FALSE(a);
  SceneHelper::Destroy(a);  // destroyed: nothing

  world.setPlaying(false);
  Ref<SceneObject> b = make("B");
  // Passes the object itself, while b stays behind as the Ref that is checked with no step in
  // between.
  SceneHelper::Destroy(*b);
  EXPECT_FALSE(b);
}

TEST_F(SceneHelperTest, DestroyingAComponentRemovesOnlyThatComponent) {
  SceneObject& o = make("O");
  Probe& p = o.addComponent<Probe>();
  Ref<Probe> ref(p);
  SceneHelper::Destroy(&p);
  world.step(0.1);
  EXPECT_FALSE(ref);
  // The one component left is the one the object already had before the Probe was added.
  EXPECT_EQ(o.components().size(), 1u);
}

// Two effects at two moments are checked: the children are switched off inside the call, yet they
// stay attached until the step ends. Code running later in the same frame therefore still meets
// them in the child list.
TEST_F(SceneHelperTest, DestroyAllChildsDeactivatesAtOnceAndRemovesAtFrameEnd) {
  SceneHelper::destroyAllChilds(Ref<SceneObject>());
  SceneObject& parent = make("Lane");
  SceneHelper::destroyAllChilds(parent);  // no children: nothing
  Ref<SceneObject> a = make("a", &parent), b = make("b", &parent);
  SceneObject& grandchild = make("g", a.get());
  SceneHelper::destroyAllChilds(parent);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_FALSE(b->activeSelf());
  EXPECT_TRUE(grandchild.activeSelf());  // only the children themselves are switched off
  EXPECT_EQ(childNames(parent), (Names{"a", "b"}));
  world.step(0.1);
  EXPECT_FALSE(a);
  EXPECT_FALSE(b);
  EXPECT_EQ(parent.transform().childCount(), 0);
}

// The two functions differ in the case of their first letter and in timing. The lower-case one
// follows the current mode, so it empties the parent at once here; the upper-case one defers even
// in editing mode. Picking the wrong spelling changes when the children vanish.
TEST_F(SceneHelperTest, InEditingModeDestroyAllChildsActsAtOnceButDestroyAllChildsWaitsForTheFrameEnd) {
  world.setPlaying(false);
  SceneObject& parent = make("P");
  make("a", &parent);
  make("b", &parent);
  SceneHelper::destroyAllChilds(parent);
  EXPECT_EQ(parent.transform().childCount(), 0);
  Ref<SceneObject> c = make("c", &parent);
  SceneHelper::DestroyAllChilds(parent);
  EXPECT_TRUE(c);
  EXPECT_FALSE(c->activeSelf());
  EXPECT_EQ(childNames(parent), Names{"c"});
  EXPECT_FALSE(world.isPlaying());  // the mode is left as it was
  // Added after the call but before the frame ends. It survives the step, which shows that the
  // pending destruction belongs to the children present at the call and not to whatever the parent
  // holds later.
  make("d", &parent);
  world.step(0.1);
  EXPECT_FALSE(c);
  EXPECT_EQ(childNames(parent), Names{"d"});
}

// Each case fills its own Panel with Title, Body and Icon in that order, then lists what is left
// after a step.
TEST_F(SceneHelperTest, DestroyAllChildsUsingParamKeepsExactNameMatchesOnly) {
  struct Case {
    std::vector<std::string> ignore;
    Names left;
  };
  // An empty ignore list keeps nothing, and "title" keeps nothing either because case counts. In
  // the last case the names are given as Icon, Title, but the survivors come out as Title, Icon:
  // sibling order decides, not the order of the list.
  const Case cases[] = {
      {{}, {}}, {{"Title"}, {"Title"}}, {{"title"}, {}}, {{"Icon", "Title"}, {"Title", "Icon"}}};
  for (const Case& c : cases) {
    SceneObject& parent = make("Panel");
    for (const char* n : {"Title", "Body", "Icon"}) make(n, &parent);
    SceneHelper::destroyAllChildsUinsgParam(parent, c.ignore);
    world.step(0.1);
    EXPECT_EQ(childNames(parent), c.left);
    // Survivors must not have been switched off along with the doomed children.
    for (Transform* kept : parent.transform().children()) EXPECT_TRUE(kept->sceneObject().activeSelf());
  }
}

TEST_F(SceneHelperTest, OperationsWithoutPresenceTestNameTheMissingArgument) {
  // Written as try and catch because the message text is checked as well, which EXPECT_THROW
  // cannot do. FAIL covers the path on which nothing is thrown.
  try {
    SceneHelper::DestroyAllChilds(Ref<SceneObject>());
    FAIL() << "expected an error";
  } catch (const engine::MissingReferenceError& e) {
    EXPECT_STREQ(e.what(), "SceneHelper.DestroyAllChilds: the argument 'parent' is missing.");
  }
  // Unlike destroyAllChilds, which accepts a missing parent silently, these calls throw. Callers
  // that may hold a missing reference have to test it first.
  EXPECT_THROW(SceneHelper::destroyAllChildsUinsgParam(Ref<SceneObject>(), {}),
               engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::findChild(Ref<SceneObject>(), "x"), engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::findTransform(Ref<SceneObject>(), "x"), engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::FindByName(Ref<Transform>(), "x"), engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::GetOrAddComponent<Probe>(Ref<SceneObject>()), engine::MissingReferenceError);
  EXPECT_THROW(SceneHelper::findComponentsAll<Probe>(Ref<Transform>()), engine::MissingReferenceError);
}

// The tree is Root with A, B and École below it; A holds the first Target, B holds the second
// Target and Hidden. Identity is compared by address, since the name alone could not tell the two
// Targets apart.
TEST_F(SceneHelperTest, FindersSearchDepthFirstIncludingInactiveWithTheirOwnNameRules) {
  SceneObject& root = make("Root");
  SceneObject& a = make("A", &root);
  SceneObject& deep = make("Target", &a);
  SceneObject& b = make("B", &root);
  make("Target", &b);  // a later namesake
  SceneObject& off = make("Hidden", &b);
  off.setActive(false);
  // Together with Hidden this covers both ways to be inactive: Hidden is switched off itself,
  // while the first Target is only below something switched off.
  a.setActive(false);  // the first Target is now inside an inactive branch
  SceneObject& accented = make("École", &root);

  EXPECT_EQ(SceneHelper::findChild(root, "root").get(), &root);  // itself, any case
  EXPECT_EQ(SceneHelper::findChild(root, "TARGET").get(), &deep);
  EXPECT_EQ(SceneHelper::findTransform(root, "Target").get(), &deep.transform());
  EXPECT_EQ(SceneHelper::FindByName(root.transform(), "Target").get(), &deep.transform());
  EXPECT_EQ(SceneHelper::findChild(root, "école").get(), &accented);

  // findTransform and FindByName compare names exactly, so a different case finds nothing, whereas
  // findChild accepts it.
  EXPECT_FALSE(SceneHelper::findTransform(root, "TARGET"));
  EXPECT_FALSE(SceneHelper::FindByName(root.transform(), "hidden"));
  EXPECT_EQ(SceneHelper::findChild(root, "hidden").get(), &off);
  EXPECT_EQ(SceneHelper::FindByName(root.transform(), "Hidden").get(), &off.transform());
  // One letter too few and one too many: the whole name has to match, not a prefix in either
  // direction.
  EXPECT_FALSE(SceneHelper::findChild(root, "Targe"));
  EXPECT_FALSE(SceneHelper::findChild(root, "Targets"));
}

TEST_F(SceneHelperTest, FindChildIgnoresLetterCaseInEveryScript) {
  // Case partners need not have the same length in UTF-8: "ß" takes two bytes and "ẞ" three, and
  // "𐐀" takes four. Comparing byte by byte, or folding ASCII letters only, would fail here.
  const std::pair<const char*, const char*> matching[] = {
      {"Ήλιος", "ήλιος"},   {"ǅungla", "ǆUNGLA"}, {"Հայ", "հԱՅ"}, {"Ａｂｃ", "ａＢＣ"},
      {"Straße", "STRAẞE"}, {"ᏣᎳᎩ", "ꮳꮃꭹ"}, {"𐐀x", "𐐨X"},
  };
  for (const auto& [name, search] : matching) {
    SCOPED_TRACE(name);
    // A new root for each pair leaves a single candidate below it, so a match cannot come from an
    // earlier pair.
    SceneObject& root = make("Root");
    SceneObject& child = make(name, &root);
    EXPECT_EQ(SceneHelper::findChild(root, search).get(), &child);
  }
  // Only one-to-one foldings: "ß" is not "SS", and Turkish dotted and dotless i stay apart.
  SceneObject& root = make("Root");
  make("Straße", &root);
  make("İ", &root);
  make("ı", &root);
  for (const char* search : {"STRASSE", "i", "I"})
    EXPECT_FALSE(SceneHelper::findChild(root, search)) << search;
}

// Ids are numbered in the expected visiting order: an object's own components as they were added,
// then its children. Both lists keep the disabled Probe 2; only 5, which sits on an inactive
// object, separates them.
TEST_F(SceneHelperTest, ComponentListsDifferOnInactiveObjects) {
  SceneObject& root = make("Root");
  root.addComponent<Probe>().id = 1;
  SceneObject& a = make("A", &root);
  Probe& disabled = a.addComponent<Probe>();
  disabled.id = 2;
  disabled.setEnabled(false);
  a.addComponent<Probe>().id = 3;
  make("A1", &a).addComponent<Probe>().id = 4;
  SceneObject& b = make("B", &root);
  b.addComponent<Probe>().id = 5;
  b.setActive(false);
  auto ids = [](const std::vector<Probe*>& list) {
    std::vector<int> out;
    for (Probe* p : list) out.push_back(p->id);
    return out;
  };
  EXPECT_EQ(ids(SceneHelper::findComponentsAll<Probe>(root.transform())), (std::vector<int>{1, 2, 3, 4, 5}));
  EXPECT_EQ(ids(SceneHelper::GetComponentInChildrenToList<Probe>(root.transform())),
            (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(SceneHelperTest, GetPathJoinsNamesFromTheTop) {
  SceneObject& a = make("A");
  SceneObject& b = make("B", &a);
  SceneObject& c = make("C", &b);
  EXPECT_EQ(SceneHelper::getPath(a.transform(), "/"), "A");
  EXPECT_EQ(SceneHelper::getPath(c.transform(), "/"), "A/B/C");
  EXPECT_EQ(SceneHelper::getPath(c.transform(), " > "), "A > B > C");
}

// The parent is moved, scaled and turned so that local and world placement differ. Had the child
// kept a world scale of 1 under the parent's 2, its local scale would read 0.5 instead of 1.
TEST_F(SceneHelperTest, CreateChildGivesACleanLocalPlacementUnderAnyParent) {
  SceneObject& parent = make("P");
  parent.transform().setLocalPosition({10, 0, 0});
  parent.transform().setLocalScale({2, 2, 2});
  parent.transform().setLocalEulerAngles({0, 45, 0});
  Transform& child = SceneHelper::createChild(parent.transform(), "Seg", {1, 2, 3});
  EXPECT_EQ(child.parent(), &parent.transform());
  EXPECT_EQ(child.sceneObject().name(), "Seg");
  expectNear(child.localPosition(), {1, 2, 3});
  expectNear(child.localScale(), {1, 1, 1});
  expectNear(child.localEulerAngles(), {0, 0, 0});

  // The templated form also adds the component and returns it; the last argument is a turn about
  // the y axis in degrees.
  Probe& turned = SceneHelper::createChild<Probe>(parent.transform(), "Turned", {0, 0, 5}, 90);
  EXPECT_EQ(turned.transform().parent(), &parent.transform());
  expectNear(turned.transform().localEulerAngles(), {0, 90, 0});
  expectNear(turned.transform().localPosition(), {0, 0, 5});

  // A missing parent is no error here: the child is created at the top level.
  Transform& top = SceneHelper::createChild(Ref<Transform>(), "Top", {1, 0, 0});
  EXPECT_EQ(top.parent(), nullptr);
}

TEST_F(SceneHelperTest, AddChildResetsPlacementAndTakesTheParentLayerOnTheObjectAlone) {
  SceneObject& parent = make("P");
  parent.setLayer(5);
  parent.transform().setLocalPosition({3, 3, 3});
  SceneObject& go = make("Go");
  go.transform().setLocalPosition({7, 8, 9});
  go.transform().setLocalScale({4, 4, 4});
  go.transform().setLocalEulerAngles({0, 30, 0});
  SceneObject& inner = make("Inner", &go);
  SceneHelper::addChild(parent, go);
  EXPECT_EQ(go.transform().parent(), &parent.transform());
  expectNear(go.transform().localPosition(), {0, 0, 0});
  expectNear(go.transform().localScale(), {1, 1, 1});
  expectNear(go.transform().localEulerAngles(), {0, 0, 0});
  EXPECT_EQ(go.layer(), 5);
  // The layer is not passed down to what hangs below the added object; setLayer is the call that
  // covers a subtree.
  EXPECT_EQ(inner.layer(), 0);

  SceneObject& loose = make("Loose");
  SceneHelper::addChild(Ref<SceneObject>(), loose);
  SceneHelper::addChild(parent, Ref<SceneObject>());
  EXPECT_EQ(loose.transform().parent(), nullptr);
}

TEST_F(SceneHelperTest, GetOrAddComponentReturnsTheFirstOrAddsOne) {
  SceneObject& o = make("O");
  Probe& first = o.addComponent<Probe>();
  o.addComponent<Probe>();
  EXPECT_EQ(&SceneHelper::GetOrAddComponent<Probe>(o), &first);
  // Two Probes plus the component the object began with, so the lookup added nothing.
  EXPECT_EQ(o.components().size(), 3u);
  SceneObject& empty = make("E");
  Probe& added = SceneHelper::GetOrAddComponent<Probe>(empty);
  EXPECT_EQ(empty.getComponent<Probe>(), &added);
}

TEST_F(SceneHelperTest, SetLayerCoversTheWholeSubtree) {
  SceneObject& root = make("R");
  SceneObject& a = make("A", &root);
  SceneObject& deep = make("D", &a);
  // An inactive object must be reached too, otherwise it would show up on the old layer once
  // switched on.
  deep.setActive(false);
  SceneHelper::setLayer(8, root);
  EXPECT_EQ(root.layer(), 8);
  EXPECT_EQ(a.layer(), 8);
  EXPECT_EQ(deep.layer(), 8);
  SceneHelper::setLayer(3, a.transform());
  EXPECT_EQ(root.layer(), 8);
  EXPECT_EQ(deep.layer(), 3);
  SceneHelper::setLayer(3, Ref<SceneObject>());
  SceneHelper::setLayer(3, Ref<Transform>());
  // 32 is refused by an exception, and the root still has layer 8 afterwards.
  EXPECT_THROW(SceneHelper::setLayer(32, root), engine::ArgumentOutOfRangeError);
  EXPECT_EQ(root.layer(), 8);
}

TEST_F(SceneHelperTest, SetActiveHelpersSkipMissingArguments) {
  SceneObject& o = make("O");
  Probe& p = o.addComponent<Probe>();
  // Takes a component but switches the whole object that carries it.
  SceneHelper::setActive(p, false);
  EXPECT_FALSE(o.activeSelf());
  SceneHelper::setActiveSafe(o, true);
  EXPECT_TRUE(o.activeSelf());
  SceneHelper::setActive(Ref<engine::Component>(), false);
  SceneHelper::setActiveSafe(Ref<SceneObject>(), false);
}

// The returned sequence is inert until a component starts it, so the first step of 2 s passes the
// 1 s delay without a call. Once started, time counts from there: 0.5 s is too early, and 0.5 +
// 0.5 reaches the delay exactly and fires.
TEST_F(SceneHelperTest, DelayedWaitsUntilStartedAndThenCallsOnce) {
  int calls = 0;
  engine::Coroutine seq = SceneHelper::delayed(1.0f, [&] { ++calls; });
  world.step(2.0);
  EXPECT_EQ(calls, 0);  // not started: nothing
  Probe& owner = make("Owner").addComponent<Probe>();
  // The sequence is moved into the owner, so seq must not be used after this.
  owner.startCoroutine(std::move(seq));
  world.step(0.5);
  EXPECT_EQ(calls, 0);
  world.step(0.5);
  EXPECT_EQ(calls, 1);
  world.step(5.0);
  EXPECT_EQ(calls, 1);
}

}  // namespace
