// Worlds side by side: each thread runs its own world of the real game scene (loading it,
// generating stages, stepping frames), and what each sees is what one world alone sees. The
// ThreadSanitizer build (`make tsan`) runs this with the race detector on.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "app/Host.h"
#include "app/LevelLab.h"
#include "engine/core/Ref.h"
#include "engine/core/World.h"
#include "game/GameManager.h"

using namespace pelmora;

namespace {

// What a stage is made of, in a form that compares exactly.
struct StageSummary {
  std::vector<float> segments;
  std::vector<engine::Vector3> coins;
  std::vector<engine::Vector3> traps;
  std::size_t colliders = 0;
  bool operator==(const StageSummary&) const = default;
};

StageSummary summarise(const app::StageModel& m) {
  StageSummary s{m.segmentZ, m.coins, {}, m.colliders.size()};
  for (const auto& t : m.traps) s.traps.push_back(t.position);
  return s;
}

constexpr int kThreads = 4;
constexpr int kLevels = 6;

TEST(WorldsOnThreads, EachThreadGeneratesTheStagesOneWorldAloneGenerates) {
  std::vector<StageSummary> expected;
  {
    app::LevelLab lab;
    for (int level = 0; level < kLevels; ++level) expected.push_back(summarise(lab.generate(level)));
  }
  std::vector<std::vector<StageSummary>> seen(kThreads);
  std::vector<std::string> failures(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        app::LevelLab lab;
        // Each thread starts at another level, so the worlds are never in step.
        for (int i = 0; i < kLevels; ++i) {
          int level = (i + t) % kLevels;
          seen[t].resize(kLevels);
          seen[t][level] = summarise(lab.generate(level));
        }
      } catch (const std::exception& e) {
        failures[t] = e.what();
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_TRUE(seen[t] == expected) << "thread " << t << " generated other stages";
  }
}

TEST(WorldsOnThreads, FramesRunOnEveryThreadWithTheirOwnGameManager) {
  std::vector<GameManager*> managers(kThreads, nullptr);
  std::vector<std::uint64_t> frames(kThreads, 0);
  std::vector<std::string> failures(kThreads);
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      try {
        app::HostOptions o;
        o.render = false;
        o.headless = true;
        o.fixedDt = 1.0 / 60;
        app::Host host(o);
        host.world().loadScene("Scenes/Game");
        ++ready;
        while (ready < kThreads) std::this_thread::yield();  // every world loaded: now step together
        for (int i = 0; i < 180; ++i) host.frame(false);
        managers[t] = GameManager::instance.get();
        frames[t] = host.frameCount();
        EXPECT_TRUE(host.world().owns(GameManager::instance.handle()));
      } catch (const std::exception& e) {
        failures[t] = e.what();
        ++ready;
      }
    });
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(failures[t], "") << "thread " << t;
    EXPECT_EQ(frames[t], 180u);
    ASSERT_NE(managers[t], nullptr) << "thread " << t << " has no game manager of its own";
    for (int u = 0; u < t; ++u) EXPECT_NE(managers[t], managers[u]);
  }
  EXPECT_FALSE(GameManager::instance) << "the calling thread ran no world";
}

}  // namespace
