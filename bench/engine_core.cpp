// Engine core costs, each beside its baseline in the same run: the per-frame hook dispatch
// against a plain loop of virtual calls, coroutine resume against a function call, template
// instantiation, Ref dereference against a raw pointer, and allocations in a steady frame.
// The counting allocator below pairs malloc with free on purpose.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "bench/shared/VirtualLoops.h"
#include "engine/core/Reflection.h"
#include "engine/core/World.h"

namespace {

std::atomic<long long> gAllocations{0};

}  // namespace

void* operator new(std::size_t n) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace engine;


struct U1 final : Component { void onUpdate() override { benchmark::DoNotOptimize(this); } };
struct U2 final : Component { void onUpdate() override { benchmark::DoNotOptimize(this); } };
struct U3 final : Component { void onUpdate() override { benchmark::DoNotOptimize(this); } };
struct U4 final : Component { void onUpdate() override { benchmark::DoNotOptimize(this); } };

constexpr int kComponents = 10000;

void addFour(World& w, SceneObject& o, int i) {
  (void)w;
  switch (i % 4) {
    case 0: o.addComponent<U1>(); break;
    case 1: o.addComponent<U2>(); break;
    case 2: o.addComponent<U3>(); break;
    default: o.addComponent<U4>(); break;
  }
}

void BM_WorldFrame_10kUpdates(benchmark::State& state) {
  World w;
  for (int i = 0; i < kComponents; ++i) addFour(w, w.createObject("o"), i);
  w.step(1.0 / 60);
  w.step(1.0 / 60);
  long long before = gAllocations.load();
  long long frames = 0;
  for (auto _ : state) {
    w.step(1.0 / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(gAllocations.load() - before) / static_cast<double>(frames);
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(kComponents),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldFrame_10kUpdates);

// The same 10,000 components created a type at a time, so creation order is the grouped order:
// what is left against the grouped loop is the frame's own overhead, not branch prediction.
void BM_WorldFrame_10kUpdatesCreatedByType(benchmark::State& state) {
  World w;
  for (int i = 0; i < kComponents; ++i) addFour(w, w.createObject("o"), i / (kComponents / 4));
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(kComponents),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_WorldFrame_10kUpdatesCreatedByType);

void BM_PlainVirtualLoop_10kGroupedByType(benchmark::State& state) {
  World w;
  std::vector<Component*> groups[4];
  for (int i = 0; i < kComponents; ++i) {
    SceneObject& o = w.createObject("o");
    addFour(w, o, i);
    groups[i % 4].push_back(o.components()[1]);
  }
  for (auto _ : state)
    for (auto& g : groups)
      for (Component* c : g) c->onUpdate();
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(kComponents),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop_10kGroupedByType);

// The same grouped loop, run from a shared library as the frame loop is: the baseline under the
// engine's own conditions.
void BM_PlainVirtualLoop_10kGroupedByType_FromLibrary(benchmark::State& state) {
  World w;
  std::vector<Component*> groups[4];
  for (int i = 0; i < kComponents; ++i) {
    SceneObject& o = w.createObject("o");
    addFour(w, o, i);
    groups[i % 4].push_back(o.components()[1]);
  }
  for (auto _ : state)
    for (auto& g : groups) bench::updateEach(g.data(), g.size());
  state.counters["ns_per_component"] = benchmark::Counter(static_cast<double>(kComponents),
                                                          benchmark::Counter::kIsIterationInvariantRate |
                                                              benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlainVirtualLoop_10kGroupedByType_FromLibrary);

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
  state.counters["ns_per_resume"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                                 benchmark::Counter::kInvert);
}
BENCHMARK(BM_CoroutineResume_1k);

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
  state.counters["ns_per_call"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}
BENCHMARK(BM_NonInlinedCall_1k);

void BM_Instantiate_10ObjectTemplate(benchmark::State& state) {
  World w;
  SceneObject& root = w.createTemplateObject("T");
  SceneObject* parent = &root;
  for (int i = 0; i < 9; ++i) parent = &w.createTemplateObject("c", i % 3 == 0 ? &root.transform() : &parent->transform());
  for (auto _ : state) {
    SceneObject& copy = w.instantiate(root);
    benchmark::DoNotOptimize(&copy);
    state.PauseTiming();
    w.destroyImmediate(copy);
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
  state.counters["ns_per_deref"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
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
  state.counters["ns_per_deref"] = benchmark::Counter(1000, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_RawPointerDeref);

}  // namespace


namespace {
void BM_PlainVirtualLoop_10kCreationOrder(benchmark::State& state) {
  World w;
  std::vector<Component*> all;
  for (int i = 0; i < kComponents; ++i) {
    SceneObject& o = w.createObject("o");
    addFour(w, o, i);
    all.push_back(o.components()[1]);
  }
  for (auto _ : state)
    for (Component* c : all) c->onUpdate();
}
BENCHMARK(BM_PlainVirtualLoop_10kCreationOrder);
}

namespace {
// Fixed cost of a frame with nothing in it, to read the per-component figures against.
void BM_WorldFrame_Empty(benchmark::State& state) {
  World w;
  w.step(1.0 / 60);
  for (auto _ : state) w.step(1.0 / 60);
}
BENCHMARK(BM_WorldFrame_Empty);
}  // namespace

BENCHMARK_MAIN();
