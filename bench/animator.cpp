// Cost of stepping animation state machines: many swimmers' worth of evaluators each frame,
// each sampling a three-track looping clip and checking a bool transition; then the same
// through the world's animation pass, which also writes the poses into the object trees.
#include "engine/anim/Animator.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimatorEvaluator.h"
#include "engine/base/Log.h"
#include "engine/core/World.h"

using namespace pelmora;

namespace {

const char* kController = R"({
  "parameters": [{"name": "dive", "type": "bool"}],
  "states": [
    {"name": "swim", "clip": {"loop": true, "length": 1, "tracks": [
       {"path": "", "position": [[0, 0, 0, 0], [0.5, 0, 0.2, 0], [1, 0, 0, 0]]},
       {"path": "Body/ArmL", "rotation": [[0, 0, 0, 0], [0.5, 90, 0, 0], [1, 0, 0, 0]]},
       {"path": "Body/ArmR", "rotation": [[0, 0, 0, 0], [0.5, -90, 0, 0], [1, 0, 0, 0]],
        "scale": [[0, 1, 1, 1], [1, 1, 1, 1]]}],
       "events": [{"time": 0.5, "function": "OnStroke"}]},
     "transitions": [{"to": "dive", "conditions": [{"param": "dive", "equals": true}]}]},
    {"name": "dive", "clip": {"loop": true, "length": 2, "tracks": [{"position": [[0, 0, 0, 0], [2, 0, -1, 0]]}]},
     "transitions": [{"to": "swim", "conditions": [{"param": "dive", "equals": false}]}]}
  ]
})";

void BM_StepEvaluators(benchmark::State& state) {
  auto controller = std::make_shared<const engine::AnimatorController>(
      engine::AnimatorController::parse(kController, "bench"));
  std::vector<engine::AnimatorEvaluator> evaluators(static_cast<std::size_t>(state.range(0)));
  for (auto& e : evaluators) e.setController(controller);
  int frame = 0;
  for (auto _ : state) {
    bool dive = (++frame / 30) % 2 == 1;
    for (auto& e : evaluators) {
      e.setBool("dive", dive);
      benchmark::DoNotOptimize(e.step(1.0f / 60.0f).pose.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_StepEvaluators)->Arg(1)->Arg(100)->Arg(1000);

// One frame of a world whose only work is animation: n swimmers, each with Body/ArmL and
// Body/ArmR, stroke events included (no receiver, warned once per swimmer).
void BM_AnimationPass(benchmark::State& state) {
  auto controller = std::make_shared<const engine::AnimatorController>(
      engine::AnimatorController::parse(kController, "bench"));
  engine::LogCapture quiet;
  engine::World world;
  std::vector<engine::Animator*> animators;
  for (int i = 0; i < state.range(0); ++i) {
    engine::SceneObject& o = world.createObject("Swimmer");
    engine::SceneObject& body = world.createObject("Body", &o.transform());
    world.createObject("ArmL", &body.transform());
    world.createObject("ArmR", &body.transform());
    auto& a = o.addComponent<engine::Animator>();
    a.setController(controller);
    animators.push_back(&a);
  }
  int frame = 0;
  for (auto _ : state) {
    bool dive = (++frame / 30) % 2 == 1;
    for (engine::Animator* a : animators) a->setBool("dive", dive);
    world.step(1.0 / 60.0);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AnimationPass)->Arg(1)->Arg(100)->Arg(1000);

}  // namespace

BENCHMARK_MAIN();
