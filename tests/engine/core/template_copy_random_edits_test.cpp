// Copies of a template match it after any sequence of edits: random changes of every kind the
// scene graph allows (objects and components added, destroyed, moved, reordered, copied in,
// scene objects inside the template), each followed by copies compared with the template.
#include <gtest/gtest.h>

#include <random>

#include "TestComponents.h"
#include "TreeDump.h"

using namespace engine;
using enginetest::dumpTree;
using enginetest::journal;
using enginetest::Recorder;

namespace {

// Depth first with the parent ahead of its children, so the object passed in is always element 0.
// edit() relies on that to keep the root out of destructive edits.
void collect(SceneObject& o, std::vector<SceneObject*>& out) {
  out.push_back(&o);
  for (Transform* child : o.transform().children()) collect(child->sceneObject(), out);
}

class RandomEdits {
 public:
  // The seed fixes the whole sequence of edits, so the seed printed in a failure is enough to run
  // it again with the same standard library.
  explicit RandomEdits(unsigned seed) : rng_(seed) {
    root_ = &w_.createTemplateObject("T");
    other_ = &w_.createTemplateObject("Other");
    w_.createTemplateObject("OtherChild", &other_->transform()).addComponent<Recorder>().label = "oc";
    holder_ = &w_.createTemplateObject("Holder");
  }

  /// Applies one edit; returns what it did, for the failure message.
  std::string edit() {
    std::vector<SceneObject*> nodes;
    collect(*root_, nodes);
    SceneObject& at = *pick(nodes);
    // Any node except the root, or null when the root is alone. With 3 nodes, 1 + below(2) gives
    // index 1 or 2. The root is thus never destroyed or moved, and root_ stays valid.
    SceneObject* inner = nodes.size() > 1 ? nodes[1 + below(nodes.size() - 1)] : nullptr;
    const std::string label = std::to_string(next_++);
    // Copies into the tree are left out once it is big: they would double it.
    const std::size_t kind = below(nodes.size() > 40 ? 9 : 14);
    switch (kind) {
      case 0:
        w_.createTemplateObject("t" + label, &at.transform());
        return "template child under " + at.name();
      case 1: {
        SceneObject& s = w_.createObject("s" + label);
        s.transform().setParent(&at.transform(), chance());
        return "scene object moved under " + at.name();
      }
      case 2:
        at.addComponent<Recorder>().label = label;
        return "component added to " + at.name();
      case 3:
        // Component 0 is the transform, which may not be destroyed, so the draw starts at 1 and
        // needs at least two components.
        if (at.components().size() > 1) {
          w_.destroyImmediate(*at.components()[1 + below(at.components().size() - 1)]);
          return "component destroyed on " + at.name();
        }
        return "nothing";
      case 4:
        if (!inner) return "nothing";
        w_.destroyImmediate(*inner);
        return "object destroyed at once";
      case 5:
        if (!inner) return "nothing";
        w_.destroy(*inner);
        // No time passes, but the frame has to end for the deferred destruction to happen before
        // the copies are compared.
        w_.step(0);
        return "object destroyed at the end of a frame";
      case 6: {
        // Moving a node under one of its own descendants would turn the tree into a loop.
        if (!inner || at.transform().isChildOf(inner->transform())) return "nothing";
        inner->transform().setParent(&at.transform(), chance());
        return inner->name() + " moved under " + at.name();
      }
      case 7:
        if (!inner) return "nothing";
        inner->transform().setParent(nullptr);
        return inner->name() + " moved out";
      case 8:
        if (!inner) return "nothing";
        inner->transform().setSiblingIndex(static_cast<int>(below(4)));
        return inner->name() + " reordered";
      case 9:
        (void)w_.instantiate(*other_, &at.transform());
        return "another template copied under " + at.name();
      case 10: {
        // `at` may lie inside `inner`, so this also covers copying a subtree into itself.
        if (!inner) return "nothing";
        (void)w_.instantiate(*inner, &at.transform());
        return inner->name() + " copied under " + at.name();
      }
      case 11:
        at.setActive(!at.activeSelf());
        return at.name() + " switched";
      case 12:
        if (at.components().size() > 1) {
          Component& c = *at.components()[1 + below(at.components().size() - 1)];
          c.setEnabled(!c.enabled());
          return "component switched on " + at.name();
        }
        at.transform().setEnabled(!at.transform().enabled());
        return "transform switched on " + at.name();
      default:
        at.transform().setLocalPosition({static_cast<float>(below(9)), 1, 2});
        at.setLayer(static_cast<int>(below(32)));
        at.setTag(chance() ? "A" : "B");
        return at.name() + " placed";
    }
  }

  /// A copy into the scene and one into a template, each compared with the template, then gone.
  void checkCopies(const std::string& history) {
    const std::string expected = dumpTree(*root_);
    // A null parent puts the copy in the scene, where it comes alive; under the holder it stays
    // part of a template. The cast gives both list entries the same type.
    for (Transform* parent : {static_cast<Transform*>(nullptr), &holder_->transform()}) {
      Ref<SceneObject> copy = w_.instantiate(*root_, parent);
      ASSERT_TRUE(copy);
      ASSERT_EQ(dumpTree(*copy), expected) << history;
      // Removed at once, so copies do not pile up under the holder or in the scene over thousands
      // of checks.
      w_.destroyImmediate(*copy);
    }
    journal().clear();
  }

 private:
  // `n` must be at least 1: for 0, n - 1 would wrap round to the largest value. Callers check for
  // an empty range first, and the node list always holds the root.
  std::size_t below(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng_); }
  bool chance() { return below(2) == 0; }
  SceneObject* pick(const std::vector<SceneObject*>& v) { return v[below(v.size())]; }

  World w_;
  std::mt19937 rng_;
  // These three point to objects owned by w_. Edits destroy only nodes found below root_, so the
  // pointers hold for the whole run.
  SceneObject* root_;
  SceneObject* other_;
  SceneObject* holder_;
  int next_ = 0;
};

TEST(TemplateCopyRandomEdits, EveryCopyMatchesItsTemplate) {
  // 40 seeds of 120 edits make 4800 edits, each followed by two compared copies.
  for (unsigned seed = 1; seed <= 40; ++seed) {
    RandomEdits run(seed);
    std::string history = "seed " + std::to_string(seed) + ":";
    for (int step = 0; step < 120; ++step) {
      history += " " + run.edit() + ";";
      run.checkCopies(history);
      // A failed ASSERT leaves only checkCopies(), so the loop has to stop by itself or it would
      // go on from a broken state.
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

}  // namespace
