// Stage generation: the real DoGenStage for levels 0-999 with the shipped templates, as one
// sweep per iteration. Reports the mean time per stage and the share of it spent instantiating
// and placing the copies (measured by replaying the same copies without the generator); a second
// sweep with bare one-object templates shows what the generation rules cost by themselves.
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "engine/core/Assets.h"
#include "engine/core/World.h"
#include "engine/platform/AssetFiles.h"
#include "foundation/SceneHelper.h"
#include "game/GameManager.h"
#include "game/StageReport.h"

using namespace pelmora;

namespace {

using Clock = std::chrono::steady_clock;

struct Copy {
  const engine::Component* original;
  engine::Vector3 position;
};

void BM_DoGenStage_Levels0To999(benchmark::State& state) {
  engine::World world;
  GameManager& gm = makeStageGenerator(world, StageOptions{});
  constexpr int kLevels = 1000;

  // What each level places, for the replay.
  std::vector<std::vector<Copy>> plans(kLevels);
  std::size_t objects = 0;
  for (int level = 0; level < kLevels; ++level) {
    gm.DoGenStage(level);
    const StageLayout s = readStage(gm, level);
    auto& plan = plans[level];
    for (float z : s.segments) plan.push_back({gm.lanePrefab.get(), {0, 0, z}});
    plan.push_back({gm.goalPrefab.get(), {0, 0, *s.goal}});
    for (auto c : s.cash) plan.push_back({gm.cashPrefab.get(), c});
    for (auto& t : s.traps) plan.push_back({gm.trapPrefabs[t.templateIndex].get(), t.position});
    objects += plan.size();
    world.step(0);
  }

  double generate = 0, instantiate = 0;
  for (auto _ : state) {
    double sweep = 0;
    for (int level = 0; level < kLevels; ++level) {
      auto t0 = Clock::now();
      gm.DoGenStage(level);
      auto t1 = Clock::now();
      world.step(0);  // the cleared stage goes at the end of a frame, as in the game
      sweep += std::chrono::duration<double>(t1 - t0).count();

      auto t2 = Clock::now();
      SceneHelper::destroyAllChilds(gm.laneRoot);
      engine::Transform& root = gm.laneRoot->transform();
      for (const Copy& c : plans[level]) {
        if (engine::Ref<engine::SceneObject> copy = world.instantiate(c.original->sceneObject(), &root))
          copy->transform().setPosition(c.position);
      }
      auto t3 = Clock::now();
      instantiate += std::chrono::duration<double>(t3 - t2).count();
      world.step(0);
    }
    generate += sweep;
    state.SetIterationTime(sweep);
  }
  const double stages = static_cast<double>(state.iterations()) * kLevels;
  state.counters["us_per_stage"] = generate / stages * 1e6;
  state.counters["instantiate_share"] = instantiate / generate;
  state.counters["objects_per_stage"] = static_cast<double>(objects) / kLevels;
}
BENCHMARK(BM_DoGenStage_Levels0To999)->UseManualTime()->Unit(benchmark::kMillisecond);

// The same sweep with bare one-object templates: what the generation rules cost by themselves.
void BM_DoGenStage_BareTemplates(benchmark::State& state) {
  engine::World world;
  StageOptions options;
  options.trapTemplates = 3;
  options.segmentSize = 50;
  options.goalSize = 50;
  GameManager& gm = makeStageGenerator(world, options);
  gm.cashPrefab = engine::Ref<Cash>(world.createTemplateObject("Coin").addComponent<Cash>());
  double total = 0;
  for (auto _ : state) {
    double sweep = 0;
    for (int level = 0; level < 1000; ++level) {
      auto t0 = Clock::now();
      gm.DoGenStage(level);
      sweep += std::chrono::duration<double>(Clock::now() - t0).count();
      world.step(0);
    }
    total += sweep;
    state.SetIterationTime(sweep);
  }
  state.counters["us_per_stage"] = total / (static_cast<double>(state.iterations()) * 1000) * 1e6;
}
BENCHMARK(BM_DoGenStage_BareTemplates)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
