// Copies of a template follow every change made to it between copies: the world keeps how to
// copy a template, and a change it missed would copy a stale (or freed) tree.
#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

/// "name[labels](children)", depth first: what a copy must reproduce of its original.
std::string shape(const SceneObject& o, bool top = true) {
  // The top name is left out because instantiate adds " (Clone)" to it, while names further down
  // are kept. The tree of makeTemplate gives "[r](A[a]() B[b]() )".
  std::string s = top ? std::string() : o.name();
  s += "[";
  // Labels are joined in component order, so a copy with the same recorders in another order would
  // differ. Components of other types leave no trace in the text.
  for (Component* c : o.components())
    if (auto* r = dynamic_cast<Recorder*>(c)) s += r->label;
  s += "](";
  for (Transform* child : o.transform().children()) s += shape(child->sceneObject(), false) + " ";
  return s + ")";
}

// Plain pointers into the template. An edit may destroy a or b, so after it has run the test goes
// through root alone.
struct Tree {
  SceneObject* root;
  SceneObject* a;
  SceneObject* b;
};

Tree makeTemplate(World& w) {
  SceneObject& root = w.createTemplateObject("Root");
  SceneObject& a = w.createTemplateObject("A", &root.transform());
  SceneObject& b = w.createTemplateObject("B", &root.transform());
  root.addComponent<Recorder>().label = "r";
  a.addComponent<Recorder>().label = "a";
  b.addComponent<Recorder>().label = "b";
  return {&root, &a, &b};
}

Recorder& addRecorder(SceneObject& o, const char* label) {
  Recorder& r = o.addComponent<Recorder>();
  // Set after the component was added. On a live object the create and enable hooks have already
  // run by then, which does not matter here because shape() reads the label, not the journal.
  r.label = label;
  return r;
}

// The name becomes part of the test's name, so it must be unique and made of letters and digits
// only.
struct Edit {
  const char* name;
  std::function<void(World&, Tree&)> apply;
};

class TemplateCopies : public ::testing::TestWithParam<Edit> {};

TEST_P(TemplateCopies, FollowAChangeMadeAfterAnEarlierCopy) {
  World w;
  Tree t = makeTemplate(w);
  (void)w.instantiate(*t.root);  // the first copy: how to copy the template is kept from here
  GetParam().apply(w, t);
  // Taken from the template after the edit, so each case states just its change and no expected
  // tree. The copy made before the edit is there to fill what the world keeps; a world that missed
  // the change would reproduce the old shape.
  const std::string expected = shape(*t.root);
  Ref<SceneObject> copy = w.instantiate(*t.root);
  ASSERT_TRUE(copy);
  EXPECT_EQ(shape(*copy), expected);
  // And again, from what was kept after the change.
  EXPECT_EQ(shape(*w.instantiate(*t.root)), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Edits, TemplateCopies,
    ::testing::Values(Edit{"ComponentAdded", [](World&, Tree& t) { addRecorder(*t.a, "x"); }},
                      Edit{"ComponentDestroyed",
                           [](World& w, Tree& t) { w.destroyImmediate(*t.b->getComponent<Recorder>()); }},
                      Edit{"ChildDestroyedAtOnce", [](World& w, Tree& t) { w.destroyImmediate(*t.a); }},
                      Edit{"ChildDestroyedAtTheEndOfAFrame",
                           [](World& w, Tree& t) {
                             w.destroy(*t.a);
                             // Destruction is put off to the end of a frame, so one has to pass
                             // before the shape is taken; a step of 0 does that without moving
                             // time on.
                             w.step(0);
                           }},
                      Edit{"ChildAdded",
                           [](World& w, Tree& t) {
                             // Adds a grandchild, so the change lies two levels below the root
                             // that gets copied: A becomes "A[a](C[c]() )".
                             addRecorder(w.createTemplateObject("C", &t.a->transform()), "c");
                           }},
                      Edit{"ChildrenReordered", [](World&, Tree& t) { t.b->transform().setSiblingIndex(0); }},
                      Edit{"ChildMovedUnderItsSibling",
                           [](World&, Tree& t) { t.b->transform().setParent(&t.a->transform()); }},
                      Edit{"ChildMovedOut", [](World&, Tree& t) { t.a->transform().setParent(nullptr); }},
                      Edit{"TemplateCopiedIntoIt",
                           [](World& w, Tree& t) {
                             SceneObject& other = w.createTemplateObject("Other");
                             // The recorder is on before the template is copied in, so the
                             // instantiate call is the one change made to the tree under test.
                             addRecorder(other, "o");
                             (void)w.instantiate(other, &t.a->transform());
                           }},
                      Edit{"SceneObjectMovedIntoIt",
                           [](World& w, Tree& t) {
                             SceneObject& live = w.createObject("Live");
                             // Given its recorder while still outside the template. The move on
                             // the next line is then the only thing that can tell the world about
                             // the new branch.
                             addRecorder(live, "l");
                             live.transform().setParent(&t.b->transform());
                           }},
                      // A scene object inside a template is not a template itself; changes to it still count.
                      Edit{"ComponentAddedToASceneObjectInsideIt",
                           [](World& w, Tree& t) {
                             SceneObject& live = w.createObject("Live");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             // The copy just above was made with Live already in the tree, so what
                             // the world keeps includes it without a recorder. This later addition
                             // must make that out of date, though Live is an ordinary scene
                             // object.
                             addRecorder(live, "l");
                           }},
                      Edit{"ChildMadeUnderASceneObjectInsideIt",
                           [](World& w, Tree& t) {
                             SceneObject& live = w.createObject("Live");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             // Here the new object hangs under Live, not directly under a template
                             // object, so the change has to be noticed through a scene object in
                             // between.
                             addRecorder(w.createObject("Kid", &live.transform()), "k");
                           }},
                      Edit{"SceneObjectInsideItDestroyed",
                           [](World& w, Tree& t) {
                             SceneObject& live = w.createObject("Live");
                             addRecorder(live, "l");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             // Live was part of the copy made just above, so a world that missed
                             // this would read a freed object on the next copy.
                             w.destroyImmediate(live);
                           }}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

TEST(TemplateCopy, ChangesToACopyOrToAnotherTemplateLeaveTheTemplatesCopiesAlone) {
  World w;
  Tree t = makeTemplate(w);
  SceneObject& other = w.createTemplateObject("Other");
  Ref<SceneObject> first = w.instantiate(*t.root);
  const std::string expected = shape(*t.root);
  // Three changes that must not reach the template: a component added to its copy, a child of that
  // copy destroyed, and a component added to an unrelated template. The expected shape was taken
  // before them.
  addRecorder(*first, "x");
  w.destroyImmediate(first->transform().getChild(0).sceneObject());
  addRecorder(other, "o");
  EXPECT_EQ(shape(*w.instantiate(*t.root)), expected);
}

TEST(TemplateCopy, AComponentThatCannotBeCopiedFailsTheCopyAndIsNamed) {
  struct Unregistered : Component {};
  World w;
  Tree t = makeTemplate(w);
  // Put on a child, not on the root, so the message has to name the object that holds the
  // component: 'B', not 'Root'.
  t.b->addComponent<Unregistered>();
  const std::size_t before = w.liveObjectCount();
  try {
    (void)w.instantiate(*t.root);
    FAIL() << "the copy should have failed";
  } catch (const ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot copy 'B'"), std::string::npos) << e.what();
  }
  // The failed copy must leave no half-made objects in the world, so the count is the same as
  // before the attempt.
  EXPECT_EQ(w.liveObjectCount(), before);
  journal().clear();
}

}  // namespace
