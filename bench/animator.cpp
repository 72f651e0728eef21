// Cost of stepping animation state machines: many swimmers' worth of evaluators each frame,
// each sampling a three-track looping clip and checking a bool transition.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/anim/AnimatorEvaluator.h"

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

}  // namespace

BENCHMARK_MAIN();
