// A small scene run for several 1 s frames, showing the foundation pieces together: a singleton
// holder that outlives a scene load, children cleared and regenerated within one frame, an
// auto-destroy countdown and a timed destroy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "foundation/LifetimeComponents.h"
#include "foundation/SceneHelper.h"
#include "foundation/Singleton.h"

using namespace pelmora;

using engine::Ref;
using engine::SceneObject;
using engine::Transform;
using engine::World;

class FrameHub : public Singleton<FrameHub> {};

/// On frame `onFrame`, clears the lane and fills it again, noting the lane's children at once and
/// after all per-frame work.
class FrameGenerator : public engine::Component {
 public:
  Ref<SceneObject> lane;
  int onFrame = 2;
  std::vector<std::string> seenNow, seenLate;

  void onStart() override { FrameHub::instance(); }
  void onUpdate() override {
    if (world().time().frameCount() != static_cast<std::uint64_t>(onFrame)) return;
    SceneHelper::destroyAllChilds(lane);
    SceneHelper::createChild(lane->transform(), "New1", {0, 0, 1});
    SceneHelper::createChild(lane->transform(), "New2", {0, 0, 2});
    seenNow = describe();
  }
  void onLateUpdate() override {
    if (world().time().frameCount() == static_cast<std::uint64_t>(onFrame)) seenLate = describe();
  }

 private:
  std::vector<std::string> describe() const {
    std::vector<std::string> out;
    for (Transform* c : lane->transform().children())
      out.push_back(c->sceneObject().name() + (c->sceneObject().activeSelf() ? "" : " (off)"));
    return out;
  }
};
PELMORA_COMPONENT(FrameGenerator, "FrameGenerator") {
  t.field("lane", &FrameGenerator::lane);
  t.field("onFrame", &FrameGenerator::onFrame);
}

namespace {

using Names = std::vector<std::string>;

TEST(SceneFrames, FoundationPiecesWorkTogetherOverSeveralFrames) {
  engine::Assets::setRoot(PELMORA_TEST_DATA);
  FrameHub::OnEditorInit();
  {
    World world;
    world.loadScene("Scenes/Frames");
    Ref<SceneObject> lane = world.find("Lane");
    Ref<SceneObject> timer = world.find("Timer");
    Ref<SceneObject> delayed = world.find("Delayed");
    FrameGenerator* gen = world.find("Generator")->getComponent<FrameGenerator>();

    world.step(1.0);  // t = 1: starts run; the delayed destroy falls due at t = 2.5
    Ref<FrameHub> hub = FrameHub::instance();
    ASSERT_TRUE(hub);
    EXPECT_EQ(hub->objectName(), "(singleton) FrameHub");

    world.step(1.0);  // t = 2: the lane is regenerated
    EXPECT_EQ(gen->seenNow, (Names{"Old1 (off)", "Old2 (off)", "New1", "New2"}));
    EXPECT_EQ(gen->seenLate, gen->seenNow);
    std::vector<std::string> after;
    for (Transform* c : lane->transform().children()) after.push_back(c->sceneObject().name());
    EXPECT_EQ(after, (Names{"New1", "New2"}));
    EXPECT_TRUE(delayed);

    world.step(1.0);  // t = 3: the countdown is at exactly 0, the delayed destroy is past due
    EXPECT_TRUE(timer);
    EXPECT_FALSE(delayed);

    world.step(1.0);  // t = 4: the countdown goes below 0
    EXPECT_FALSE(timer);

    world.loadScene("Scenes/Empty");
    world.step(1.0);
    EXPECT_FALSE(lane);
    EXPECT_TRUE(hub);
    EXPECT_EQ(FrameHub::instance(), hub);
    EXPECT_EQ(hub->sceneObject().scene(), &world.persistentScene());
  }
  // Tearing the world down destroyed the holder: from now on there is no instance.
  EXPECT_FALSE(FrameHub::instance());
  engine::Assets::setRoot("");
}

}  // namespace
