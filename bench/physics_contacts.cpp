// Contact detection on a lane like the game's: segments end to end along +z with coin runs and
// traps at a few depths, a swimmer capsule moving down the lane and a few projectiles. The
// collider count grows by lengthening the lane, as more levels' worth of content would.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ContactTracker.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

using namespace pelmora;

namespace {

using namespace engine;

constexpr float kDt = 1.0f / 60.0f;

struct Lane {
  ContactTracker tracker;
  std::vector<ShapeId> scenery;
  std::vector<ShapeId> movers;
  float length = 0;
  float swimmerZ = 0;
  int frame = 0;

  // Builds `colliders` shapes: per 50-unit segment, one segment box, 3 traps and coins for the
  // rest of a block of 20 (coins in short runs at depths 0, -1, -2), plus 4 moving bodies.
  explicit Lane(int colliders) {
    const int moving = 4;
    int statics = colliders - moving;
    int placed = 0;
    for (int seg = 0; placed < statics; ++seg) {
      float z0 = seg * 50.0f;
      auto add = [&](ShapeDef def) {
        if (placed >= statics) return;
        scenery.push_back(tracker.add(def));
        ++placed;
      };
      add(ShapeDef{BoxShape{{0, -3, z0 + 25}, {3, 0.5f, 25}}});
      for (int t = 0; t < 3; ++t) {
        ShapeDef trap{BoxShape{{0, -1.0f * t, z0 + 10 + 15 * t}, {1.5f, 0.5f, 0.5f}}};
        trap.isTrigger = true;
        add(trap);
      }
      for (int c = 0; c < 16; ++c) {
        ShapeDef coin{SphereShape{{0, -1.0f * (c / 4 % 3), z0 + 2 + c * 3.0f}, 0.4f}};
        coin.isTrigger = true;
        add(coin);
      }
      length = z0 + 50;
    }
    for (int m = 0; m < moving; ++m) {
      ShapeDef d{CapsuleShape{{0, 0, 0}, {0, 0, 0.8f}, 0.35f}};
      d.moving = true;
      movers.push_back(tracker.add(d));
    }
  }

  // One frame: the swimmer swims at 5 units/s bobbing between the surface and -2; the others
  // fly ahead of it at 15 units/s. Wraps back to the start at the end of the lane.
  void advance() {
    swimmerZ += 5.0f * kDt;
    if (swimmerZ > length) swimmerZ = 0;
    ++frame;
    for (size_t m = 0; m < movers.size(); ++m) {
      float z =
          m == 0 ? swimmerZ : swimmerZ + 2.0f + 15.0f * kDt * static_cast<float>((frame * (m + 1)) % 240);
      if (z > length) z -= length;
      float y = m == 0 ? -1.0f - std::sin(frame * 0.05f) : -0.5f * static_cast<float>(m);
      tracker.setShape(movers[m], CapsuleShape{{0, y, z}, {0, y, z + 0.8f}, 0.35f});
    }
  }
};

void BM_ContactStep(benchmark::State& state) {
  Lane lane(static_cast<int>(state.range(0)));
  size_t begins = 0;
  for (int i = 0; i < 120; ++i) {  // warm up: buffers reach their steady size
    lane.advance();
    lane.tracker.step();
  }
  for (auto _ : state) {
    lane.advance();
    const ContactEvents& ev = lane.tracker.step();
    begins += ev.begins.size();
    benchmark::DoNotOptimize(ev.begins.data());
  }
  state.counters["colliders"] = static_cast<double>(lane.tracker.shapeCount());
  state.counters["begins/step"] =
      benchmark::Counter(static_cast<double>(begins), benchmark::Counter::kAvgIterations);
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContactStep)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

// The same step when every piece of scenery is handed its (unchanged) shape again each frame,
// as a naive transform sync would do: the floor cost of touching every collider.
void BM_ContactStepResyncAll(benchmark::State& state) {
  Lane lane(static_cast<int>(state.range(0)));
  std::vector<Shape> shapes;
  for (ShapeId id : lane.scenery) shapes.push_back(lane.tracker.shape(id));
  for (auto _ : state) {
    for (size_t i = 0; i < lane.scenery.size(); ++i) lane.tracker.setShape(lane.scenery[i], shapes[i]);
    lane.advance();
    benchmark::DoNotOptimize(lane.tracker.step().begins.data());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ContactStepResyncAll)
    ->Arg(100)
    ->Arg(2000)
    ->Arg(20000)
    ->Unit(benchmark::kMicrosecond)
    ->Complexity();

// Building a level's colliders from nothing (stage generation adds them all in one frame).
void BM_BuildLane(benchmark::State& state) {
  for (auto _ : state) {
    Lane lane(static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(lane.tracker.shapeCount());
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildLane)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

// The whole frame with the engine's components: the same lane as scene objects under a lane
// root, a swimmer with a kinematic body and a capsule moved by its transform. Covers syncing
// every collider from its transform, the contact step and delivering the starts.
void BM_PhysicsWorldFrame(benchmark::State& state) {
  World world;
  SceneObject& root = world.createObject("Lane");
  const int statics = static_cast<int>(state.range(0)) - 1;
  int placed = 0;
  float length = 0;
  for (int seg = 0; placed < statics; ++seg) {
    float z0 = seg * 50.0f;
    SceneObject& segment = world.createObject("Segment", &root.transform());
    segment.transform().setLocalPosition({0, -3, z0 + 25});
    segment.addComponent<BoxCollider>().setSize({6, 1, 50});
    ++placed;
    for (int i = 0; i < 19 && placed < statics; ++i, ++placed) {
      SceneObject& piece = world.createObject(i < 3 ? "Trap" : "Coin", &segment.transform());
      if (i < 3) {
        piece.transform().setPosition({0, -1.0f * i, z0 + 10 + 15 * i});
        auto& box = piece.addComponent<BoxCollider>();
        box.setSize({3, 1, 1});
        box.setIsTrigger(true);
      } else {
        piece.transform().setPosition({0, -1.0f * (i / 4 % 3), z0 + 2 + (i - 3) * 3.0f});
        auto& sphere = piece.addComponent<SphereCollider>();
        sphere.setRadius(0.4f);
        sphere.setIsTrigger(true);
      }
    }
    length = z0 + 50;
  }
  SceneObject& swimmer = world.createObject("Swimmer");
  swimmer.addComponent<Rigidbody>().setIsKinematic(true);
  auto& capsule = swimmer.addComponent<CapsuleCollider>();
  capsule.setRadius(0.35f);
  capsule.setHeight(1.5f);
  capsule.setDirection(2);

  float z = 0;
  int frame = 0;
  for (auto _ : state) {
    z += 5.0f * kDt;
    if (z > length) z = 0;
    swimmer.transform().setPosition({0, -1.0f - std::sin(++frame * 0.05f), z});
    world.step(kDt);
  }
  state.counters["colliders"] = world.system<PhysicsWorld>().colliderCount();
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_PhysicsWorldFrame)->Arg(100)->Arg(2000)->Arg(20000)->Unit(benchmark::kMicrosecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
