// Handles name their world: a handle of one world never resolves in another, and stays missing
// after its world ends, even once a later world reuses that world's slot table.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace pelmora::engine {
namespace {

TEST(WorldHandles, AWorldOwnsOnlyItsOwnObjects) {
  World a;
  World b;  // made last: the thread's current world
  SceneObject& inA = a.createObject("in a");
  SceneObject& inB = b.createObject("in b");
  Component& added = inA.addComponent<Component>();
  EXPECT_TRUE(a.owns(inA.handle()));
  EXPECT_TRUE(a.owns(added.handle())) << "a component joins its object's world";
  EXPECT_FALSE(b.owns(inA.handle()));
  EXPECT_TRUE(b.owns(inB.handle()));
  EXPECT_FALSE(a.owns(inB.handle()));
  // Same slot numbers in two tables stay two objects.
  EXPECT_NE(inA.handle().index, inB.handle().index);
}

TEST(WorldHandles, AHandleOfAnEndedWorldStaysMissingWhenItsTableIsReused) {
  auto first = std::make_unique<World>();
  Ref<SceneObject> old(first->createObject("old"));
  ObjectHandle h = old.handle();
  first.reset();
  EXPECT_FALSE(old);
  World second;  // may take the first world's table from the pool
  std::vector<Ref<SceneObject>> made;
  for (int i = 0; i < 64; ++i) made.emplace_back(second.createObject("new"));
  EXPECT_FALSE(old) << "a reused slot must not bring the old handle back";
  EXPECT_EQ(Object::resolve(h), nullptr);
  EXPECT_FALSE(second.owns(h));
}

TEST(WorldHandles, WorldsOnThreadsKeepTheirObjectsApart) {
  constexpr int kThreads = 4;
  std::vector<std::vector<ObjectHandle>> handles(kThreads);
  std::vector<int> wrong(kThreads, 0);
  std::atomic<int> alive{0}, done{0};
  auto waitFor = [](std::atomic<int>& n) {
    ++n;
    while (n < kThreads) std::this_thread::yield();
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      World w;
      waitFor(alive);  // every world lives until all are done
      EXPECT_EQ(World::current(), &w);
      for (int round = 0; round < 50; ++round) {
        std::vector<Ref<SceneObject>> refs;
        for (int i = 0; i < 20; ++i) refs.emplace_back(w.createObject("o"));
        for (auto& r : refs) {
          wrong[t] += !w.owns(r.handle());
          w.destroyImmediate(*r);
          wrong[t] += static_cast<bool>(r);
        }
        for (auto& r : refs) handles[t].push_back(r.handle());
      }
      waitFor(done);
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(wrong[t], 0) << "thread " << t;
    for (int u = 0; u < t; ++u)
      EXPECT_NE(handles[t].front().index >> detail::kSlotBits, handles[u].front().index >> detail::kSlotBits)
          << "two worlds alive at once shared a slot table";
  }
  EXPECT_EQ(World::current(), nullptr) << "another thread's world is not this thread's";
}

}  // namespace
}  // namespace pelmora::engine
