// Engine core costs, each beside its baseline in the same run: the per-frame hook dispatch
// against a plain loop of virtual calls, coroutine resume against a function call, template
// instantiation, Ref dereference against a raw pointer, and allocations in a steady frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <coroutine>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/shared/VirtualLoops.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"
#include "tests/support/CountingAllocator.h"

using namespace pelmora;

namespace {

using namespace engine;

struct U1 final : Component {
  void onUpdate() override { benchmark::DoNotOptimize(this); }
};
struct U2 final : Component {
  void onUpdate() override { benchmark::DoNotOptimize(this); }
};
struct U3 final : Component {
  void onUpdate() override { benchmark::DoNotOptimize(this); }
};
struct U4 final : Component {
  void onUpdate() override { benchmark::DoNotOptimize(this); }
};

constexpr int kComponents = 10000;

/// Reports the time per `n` items of one iteration, as `name`.
void perItem(benchmark::State& state, const char* name, double n) {
  state.counters[name] =
      benchmark::Counter(n, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// One of the four types, by `kind` modulo 4.
Component& addFour(SceneObject& o, int kind) {
  switch (kind % 4) {
    case 0:
      return o.addComponent<U1>();
    case 1:
      return o.addComponent<U2>();
    case 2:
      return o.addComponent<U3>();
    default:
      return o.addComponent<U4>();
  }
}

/// The 10,000 components, created with types interleaved, in creation order and by type.
struct Population {
  World world;
  std::vector<Component*> all;
  std::vector<Component*> groups[4];
  Population() {
    for (int i = 0; i < kComponents; ++i) {
      Component& c = addFour(world.createObject("o"), i);
      all.push_back(&c);
      groups[i % 4].push_back(&c);
    }
  }
};

void BM_WorldFrame_10kUpdates(benchmark::State& state) {
  World w;
  for (int i = 0; i < kComponents; ++i) addFour(w.createObject("o"), i);
  w.step(1.0 / 60);
  w.step(1.0 / 60);
  long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    w.step(1.0 / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
  perItem(state, "ns_per_component", kComponents);
}
BENCHMARK(BM_WorldFrame_10kUpdates);

// The same 10,000 components created a type at a time, so creation order is the grouped order:
// what is left against the grouped loop is the frame's own overhead, not branch prediction.
void BM_WorldFrame_10kUpdatesCreatedByType(benchmark::State& state) {
  World w;
  for (int i = 0; i < kComponents; ++i) addFour(w.createObject("o"), i / (kComponents / 4));
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
  perItem(state, "ns_per_component", kComponents);
}
BENCHMARK(BM_WorldFrame_10kUpdatesCreatedByType);

void BM_PlainVirtualLoop_10kGroupedByType(benchmark::State& state) {
  Population p;
  for (auto _ : state)
    for (auto& g : p.groups)
      for (Component* c : g) c->onUpdate();
  perItem(state, "ns_per_component", kComponents);
}
BENCHMARK(BM_PlainVirtualLoop_10kGroupedByType);

// The same grouped loop, run from a shared library as the frame loop is: the baseline under the
// engine's own conditions.
void BM_PlainVirtualLoop_10kGroupedByType_FromLibrary(benchmark::State& state) {
  Population p;
  for (auto _ : state)
    for (auto& g : p.groups) bench::updateEach(g.data(), g.size());
  perItem(state, "ns_per_component", kComponents);
}
BENCHMARK(BM_PlainVirtualLoop_10kGroupedByType_FromLibrary);

// The plain loop in creation order, the order the frame keeps.
void BM_PlainVirtualLoop_10kCreationOrder(benchmark::State& state) {
  Population p;
  for (auto _ : state)
    for (Component* c : p.all) c->onUpdate();
  perItem(state, "ns_per_component", kComponents);
}
BENCHMARK(BM_PlainVirtualLoop_10kCreationOrder);

struct Yielder : Component {
  long long resumes = 0;
  Coroutine loop() {
    for (;;) {
      ++resumes;
      co_await nextFrame();
    }
  }
};

// 1,000 components, each running one coroutine that bumps its counter once a frame.
std::vector<Yielder*> startYielders(World& w) {
  std::vector<Yielder*> ys;
  for (int i = 0; i < 1000; ++i) {
    auto& y = w.createObject("y").addComponent<Yielder>();
    y.startCoroutine(y.loop());
    ys.push_back(&y);
  }
  return ys;
}

// One frame resuming 1,000 coroutines, minus nothing: compare per resume with the call below.
void BM_CoroutineResume_1k(benchmark::State& state) {
  World w;
  std::vector<Yielder*> ys = startYielders(w);
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
  perItem(state, "ns_per_resume", 1000);
}
BENCHMARK(BM_CoroutineResume_1k);

// The baseline for the resume above: 1,000 bare C++20 coroutines doing the same work (bump one
// counter on each of the same components), resumed from a vector of handles with no scheduler.
struct BareTask {
  struct promise_type {
    BareTask get_return_object() { return {std::coroutine_handle<promise_type>::from_promise(*this)}; }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() noexcept {}
    void unhandled_exception() noexcept {}
  };
  std::coroutine_handle<promise_type> handle;
};

BareTask bareLoop(Yielder* y) {
  for (;;) {
    ++y->resumes;
    co_await std::suspend_always{};
  }
}

void BM_BareCoroutineResume_1k(benchmark::State& state) {
  World w;
  std::vector<Yielder*> ys;
  for (int i = 0; i < 1000; ++i) ys.push_back(&w.createObject("y").addComponent<Yielder>());
  std::vector<std::coroutine_handle<>> handles;
  for (Yielder* y : ys) handles.push_back(bareLoop(y).handle);
  for (auto h : handles) h.resume();
  for (auto _ : state)
    for (auto h : handles) h.resume();
  for (auto h : handles) h.destroy();
  perItem(state, "ns_per_resume", 1000);
}
BENCHMARK(BM_BareCoroutineResume_1k);

// Tearing down a world of n components that each run one sequence (or none, the baseline):
// every destroyed component stops only its own sequences, so teardown grows linearly with n.
void teardown(benchmark::State& state, bool withRoutines) {
  const auto n = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    for (int i = 0; i < n; ++i) {
      auto& y = w->createObject("y").addComponent<Yielder>();
      if (withRoutines) y.startCoroutine(y.loop());
    }
    w->step(1.0 / 60);
    state.ResumeTiming();
    w.reset();
  }
  perItem(state, "ns_per_component", static_cast<double>(n));
}
void BM_TeardownWithCoroutines(benchmark::State& state) { teardown(state, true); }
void BM_TeardownWithoutCoroutines(benchmark::State& state) { teardown(state, false); }
BENCHMARK(BM_TeardownWithCoroutines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TeardownWithoutCoroutines)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

[[gnu::noinline]] void plainCall(Yielder* y) {
  ++y->resumes;
  benchmark::ClobberMemory();
}

// The same work as a resume (bump one counter on each of the same 1,000 components) as a plain
// non-inlined call, so both sides pay the same memory traffic.
void BM_NonInlinedCall_1k(benchmark::State& state) {
  World w;
  std::vector<Yielder*> ys = startYielders(w);
  for (auto _ : state)
    for (Yielder* y : ys) plainCall(y);
  perItem(state, "ns_per_call", 1000);
}
BENCHMARK(BM_NonInlinedCall_1k);

void BM_Instantiate_10ObjectTemplate(benchmark::State& state) {
  World w;
  SceneObject& root = w.createTemplateObject("T");
  SceneObject* parent = &root;
  for (int i = 0; i < 9; ++i)
    parent = &w.createTemplateObject("c", i % 3 == 0 ? &root.transform() : &parent->transform());
  for (auto _ : state) {
    Ref<SceneObject> copy = w.instantiate(root);
    benchmark::DoNotOptimize(copy.get());
    state.PauseTiming();
    w.destroyImmediate(*copy);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Instantiate_10ObjectTemplate);

void BM_RefDeref(benchmark::State& state) {
  World w;
  std::vector<Ref<SceneObject>> refs;
  for (int i = 0; i < 1000; ++i) refs.emplace_back(w.createObject("r"));
  for (auto _ : state) {
    int layers = 0;
    for (auto& r : refs) layers += r->layer();
    benchmark::DoNotOptimize(layers);
  }
  perItem(state, "ns_per_deref", 1000);
}
BENCHMARK(BM_RefDeref);

void BM_RawPointerDeref(benchmark::State& state) {
  World w;
  std::vector<SceneObject*> ptrs;
  for (int i = 0; i < 1000; ++i) ptrs.push_back(&w.createObject("r"));
  for (auto _ : state) {
    int layers = 0;
    for (auto* p : ptrs) layers += p->layer();
    benchmark::DoNotOptimize(layers);
  }
  perItem(state, "ns_per_deref", 1000);
}
BENCHMARK(BM_RawPointerDeref);

// Fixed cost of a frame with nothing in it, to read the per-component figures against.
void BM_WorldFrame_Empty(benchmark::State& state) {
  World w;
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
}
BENCHMARK(BM_WorldFrame_Empty);
}  // namespace

BENCHMARK_MAIN();
