// Copies of a template follow every change made to it between copies: the world keeps how to
// copy a template, and a change it missed would copy a stale (or freed) tree.
#include <gtest/gtest.h>

#include <functional>

#include "TestComponents.h"
#include "TreeDump.h"

using namespace engine;
using enginetest::journal;
using enginetest::Recorder;

namespace {

/// "name[labels](children)", depth first: what a copy must reproduce of its original.
std::string shape(const SceneObject& o, bool top = true) {
  // The root's own name is left out, so a copy is compared by labels and children and a different
  // root name would not count. For the tree from makeTemplate the result is "[r](A[a]() B[b]() )",
  // with a space after each child. Components that are not Recorders leave no trace in the text.
  std::string s = top ? std::string() : o.name();
  s += "[";
  for (Component* c : o.components())
    if (auto* r = dynamic_cast<Recorder*>(c)) s += r->label;
  s += "](";
  for (Transform* child : o.transform().children()) s += shape(child->sceneObject(), false) + " ";
  return s + ")";
}

// Plain pointers that own nothing. An edit may destroy a or b and leave that pointer dangling, so
// after an edit the tests go on through root or through a part they left in place.
struct Tree {
  SceneObject* root;
  SceneObject* a;
  SceneObject* b;
};

// A is made before B, so it is child 0 and B is child 1; tests below rely on that when they call
// getChild(0).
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
  r.label = label;
  return r;
}

// The name becomes the suffix of a generated test name, so it must be unique in the list and fit
// GoogleTest's rule of letters, digits and underscores.
struct Edit {
  const char* name;
  std::function<void(World&, Tree&)> apply;
};

class TemplateCopies : public ::testing::TestWithParam<Edit> {};

// The copy before the edit is essential: without it nothing would be kept that the edit could make
// stale. The expected shape is read from the template after the edit instead of being written by
// hand, so one body serves every entry in the list.
TEST_P(TemplateCopies, FollowAChangeMadeAfterAnEarlierCopy) {
  World w;
  Tree t = makeTemplate(w);
  (void)w.instantiate(*t.root);  // the first copy: how to copy the template is kept from here
  GetParam().apply(w, t);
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
                             // The removal waits for the frame, so step(0) has to run one before
                             // the test body reads the expected shape.
                             w.destroy(*t.a);
                             w.step(0);
                           }},
                      Edit{"ChildAdded",
                           [](World& w, Tree& t) {
                             // C goes under A instead of under the root, so the change sits two
                             // levels down: "A[a](C[c]() )".
                             addRecorder(w.createTemplateObject("C", &t.a->transform()), "c");
                           }},
                      Edit{"ChildrenReordered", [](World&, Tree& t) { t.b->transform().setSiblingIndex(0); }},
                      Edit{"ChildMovedUnderItsSibling",
                           [](World&, Tree& t) { t.b->transform().setParent(&t.a->transform()); }},
                      Edit{"ChildMovedOut", [](World&, Tree& t) { t.a->transform().setParent(nullptr); }},
                      Edit{"TemplateCopiedIntoIt",
                           [](World& w, Tree& t) {
                             // Other is a template of its own, and a copy of it lands under A, so
                             // the tree grows through instantiate and not through
                             // createTemplateObject.
                             SceneObject& other = w.createTemplateObject("Other");
                             addRecorder(other, "o");
                             (void)w.instantiate(other, &t.a->transform());
                           }},
                      Edit{"SceneObjectMovedIntoIt",
                           [](World& w, Tree& t) {
                             SceneObject& live = w.createObject("Live");
                             addRecorder(live, "l");
                             live.transform().setParent(&t.b->transform());
                           }},
                      // A scene object inside a template is not a template itself; changes to it still count.
                      Edit{"ComponentAddedToASceneObjectInsideIt",
                           [](World& w, Tree& t) {
                             // Moving Live under B is itself a change, so another copy is made
                             // after the move. What is kept then already covers Live, and the
                             // label added afterwards is the one change left for the next copy to
                             // pick up.
                             SceneObject& live = w.createObject("Live");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             addRecorder(live, "l");
                           }},
                      Edit{"ChildMadeUnderASceneObjectInsideIt",
                           [](World& w, Tree& t) {
                             // Again the copy in between separates the move from the edit, which
                             // here is a new object made directly under Live.
                             SceneObject& live = w.createObject("Live");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             addRecorder(w.createObject("Kid", &live.transform()), "k");
                           }},
                      Edit{"SceneObjectInsideItDestroyed",
                           [](World& w, Tree& t) {
                             // Live is part of the tree when the middle copy is made, so a
                             // destruction that went unnoticed would leave a later copy reading a
                             // freed object.
                             SceneObject& live = w.createObject("Live");
                             addRecorder(live, "l");
                             live.transform().setParent(&t.b->transform());
                             (void)w.instantiate(*t.root);
                             w.destroyImmediate(live);
                           }}),
    [](const ::testing::TestParamInfo<Edit>& info) { return std::string(info.param.name); });

// The counterpart of the edits above. The expected shape is read before the changes, and none of
// them may alter it. The child destroyed is the copy's own A, reached through first, not t.a.
TEST(TemplateCopy, ChangesToACopyOrToAnotherTemplateLeaveTheTemplatesCopiesAlone) {
  World w;
  Tree t = makeTemplate(w);
  SceneObject& other = w.createTemplateObject("Other");
  Ref<SceneObject> first = w.instantiate(*t.root);
  const std::string expected = shape(*t.root);
  addRecorder(*first, "x");
  w.destroyImmediate(first->transform().getChild(0).sceneObject());
  addRecorder(other, "o");
  EXPECT_EQ(shape(*w.instantiate(*t.root)), expected);
}

// Unregistered has no PELMORA_COMPONENT entry, so the copy throws. The message must name B, which
// holds the component, and not the root that was passed in. An unchanged object count shows that a
// failed copy leaves no half-made objects behind.
TEST(TemplateCopy, AComponentThatCannotBeCopiedFailsTheCopyAndIsNamed) {
  struct Unregistered : Component {};
  World w;
  Tree t = makeTemplate(w);
  t.b->addComponent<Unregistered>();
  const std::size_t before = w.liveObjectCount();
  try {
    (void)w.instantiate(*t.root);
    FAIL() << "the copy should have failed";
  } catch (const ArgumentError& e) {
    EXPECT_NE(std::string(e.what()).find("Cannot copy 'B'"), std::string::npos) << e.what();
  }
  EXPECT_EQ(w.liveObjectCount(), before);
  journal().clear();
}

// ---- Copies made while the world is changing the template, or from another world --------------

using enginetest::dumpTree;

/// Copies `original` from its onDestroy, once per budget unit: a hook that copies the template
/// its own object is being destroyed from.
struct CopiesWhenDestroyed : Component {
  SceneObject* original = nullptr;  // not a registered field: copies keep pointing at the template
  // One counter shared by the hook in the template and the hooks in its copies. A unit is spent
  // before instantiate is called, so a destruction during that copy cannot use the same unit
  // again.
  static inline int budget = 0;
  void onDestroy() override {
    if (budget > 0 && original) {
      --budget;
      (void)world().instantiate(*original);
    }
  }
};

// With wholeObject true, Live goes with both its components; with false the hook alone goes, and
// Live and its Recorder stay in the template.
struct DestroyedPart {
  const char* name;
  bool wholeObject;
};

class TemplateCopiedFromADestructionHook : public ::testing::TestWithParam<DestroyedPart> {};

// The first copy is made with the hook in place. Destroying then runs onDestroy, which copies the
// template in the middle of the removal, so what is kept from that moment may still include the
// part on its way out. Copies made once the destruction is over must match the template as it then
// stands.
TEST_P(TemplateCopiedFromADestructionHook, LeavesNothingOfTheDestroyedPartInLaterCopies) {
  World w;
  Tree t = makeTemplate(w);
  SceneObject& live = w.createObject("Live");
  auto& hook = live.addComponent<CopiesWhenDestroyed>();
  hook.original = t.root;
  addRecorder(live, "l");
  live.transform().setParent(&t.a->transform());
  (void)w.instantiate(*t.root);
  CopiesWhenDestroyed::budget = 1;
  if (GetParam().wholeObject)
    w.destroyImmediate(live);
  else
    w.destroyImmediate(hook);
  // A spent budget proves that the hook did copy during the destruction; otherwise the comparisons
  // below would show little.
  EXPECT_EQ(CopiesWhenDestroyed::budget, 0);
  const std::string expected = dumpTree(*t.root);
  // The second round checks what the first one left behind for later copies.
  for (int i = 0; i < 2; ++i) {
    Ref<SceneObject> copy = w.instantiate(*t.root);
    ASSERT_TRUE(copy);
    EXPECT_EQ(dumpTree(*copy), expected);
  }
  // The world ends after this line, together with copies that carry hooks of their own, so a unit
  // left over from a failed run must not let them copy during teardown.
  CopiesWhenDestroyed::budget = 0;
  journal().clear();
}

INSTANTIATE_TEST_SUITE_P(Parts, TemplateCopiedFromADestructionHook,
                         ::testing::Values(DestroyedPart{"Object", true}, DestroyedPart{"Component", false}),
                         [](const ::testing::TestParamInfo<DestroyedPart>& info) {
                           return std::string(info.param.name);
                         });

// The template belongs to a, but b has copied it before the changes, which go through a's objects.
// b copies first afterwards, so it cannot profit from anything a's own copy refreshes. The second
// change uses t.b because t.a is gone by then.
TEST(TemplateCopy, AnotherWorldsCopiesFollowChangesToTheTemplate) {
  World a;
  Tree t = makeTemplate(a);
  World b;
  (void)b.instantiate(*t.root);
  a.destroyImmediate(*t.a);
  addRecorder(*t.b, "x");
  const std::string expected = dumpTree(*t.root);
  EXPECT_EQ(dumpTree(*b.instantiate(*t.root)), expected);
  EXPECT_EQ(dumpTree(*a.instantiate(*t.root)), expected);
  journal().clear();
}

TEST(TemplateCopy, CopiesKeepWhatIsSwitchedOffAndWhereEverythingSits) {
  World w;
  Tree t = makeTemplate(w);
  t.a->transform().setEnabled(false);
  t.b->getComponent<Recorder>()->setEnabled(false);
  t.b->setActive(false);
  t.a->setLayer(5);
  t.a->setTag("Pick");
  t.b->transform().setLocalPosition({1, 2, 3});
  t.b->transform().setLocalScale({2, 2, 2});
  // The cast gives both entries the type Transform*, without which the list's type could not be
  // deduced. Whether the copy has no parent or sits under Holder, its dump must be the same.
  for (Transform* parent :
       {static_cast<Transform*>(nullptr), &w.createTemplateObject("Holder").transform()}) {
    Ref<SceneObject> copy = w.instantiate(*t.root, parent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(dumpTree(*copy), dumpTree(*t.root));
    EXPECT_FALSE(copy->transform().getChild(0).enabled());
  }
  journal().clear();
}

/// From inside its own copy, once: changes the template being copied and copies it again.
struct CopiesWhileCopied : Component {
  static inline SceneObject* original = nullptr;  // taken by the first copy
  static inline Ref<SceneObject> inner;
  CopiesWhileCopied() = default;
  // Runs in the middle of an outer instantiate. std::exchange empties original first, so the same
  // constructor, run again by the inner instantiate, finds null and does not recurse. The base is
  // named because a hand-written copy constructor would otherwise default-construct it.
  CopiesWhileCopied(const CopiesWhileCopied& o) : Component(o) {
    if (SceneObject* t = std::exchange(original, nullptr)) {
      // Long names: their text takes storage of the size a freed recipe would leave behind.
      World& w = World::require();
      for (int i = 0; i < 4; ++i)
        w.createTemplateObject(std::string(90, static_cast<char>('p' + i)), &t->transform());
      inner = w.instantiate(*t);
    }
  }
};

// The component sits on the second of four children, and its copy constructor adds four more to
// the template. The outer copy must match the dump taken with four children, while the inner copy
// and a later one must match the template with eight.
TEST(TemplateCopy, ACopyMadeWhileCopyingLeavesTheOuterCopyWhole) {
  World w;
  SceneObject& t = w.createTemplateObject("T");
  for (int i = 0; i < 4; ++i) {
    SceneObject& child = w.createTemplateObject(std::string(90, static_cast<char>('a' + i)), &t.transform());
    addRecorder(child, "c");
  }
  t.transform().getChild(1).sceneObject().addComponent<CopiesWhileCopied>();
  (void)w.instantiate(t);  // kept from here
  const std::string before = dumpTree(t);
  // Set after the first copy, so that one passed through the copy constructor without changing the
  // template.
  CopiesWhileCopied::original = &t;
  Ref<SceneObject> outer = w.instantiate(t);
  ASSERT_TRUE(outer);
  ASSERT_TRUE(CopiesWhileCopied::inner);
  EXPECT_EQ(dumpTree(*outer), before);
  EXPECT_EQ(dumpTree(*CopiesWhileCopied::inner), dumpTree(t));
  EXPECT_EQ(dumpTree(*w.instantiate(t)), dumpTree(t));
  // inner is static and would outlive the world, so it is emptied while the world still exists.
  CopiesWhileCopied::inner = {};
  journal().clear();
}

}  // namespace

// The empty body registers the type without any fields, which is enough for it to be copied, and
// is why original is no registered field.
PELMORA_COMPONENT(CopiesWhenDestroyed, "TemplateCopy.CopiesWhenDestroyed") {}
PELMORA_COMPONENT(CopiesWhileCopied, "TemplateCopy.CopiesWhileCopied") {}
