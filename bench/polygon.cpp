// Separating-axis test on pairs of convex 8-gons: pairs tested per second, for pairs that overlap
// (every one of the 16 axes is tried), pairs that are far apart (usually the first axis separates)
// and a scattered field where about a third of the pairs overlap.
#include "geometry/Polygon.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace pelmora;

namespace {

using engine::Vector2;

Ox::Polygon octagon(Vector2 centre, float radius, float turn) {
  std::vector<Vector2> pts;
  for (int i = 0; i < 8; ++i) {
    float a = turn + static_cast<float>(i) * (2 * 3.14159265f / 8);
    pts.push_back({centre.x + radius * std::cos(a), centre.y + radius * std::sin(a)});
  }
  return Ox::Polygon(pts);
}

// `spread` is the side of the square the centres are scattered over.
std::vector<Ox::Polygon> field(float spread, unsigned seed) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> pos(0, spread), radius(0.5f, 1.5f), turn(0, 6.2831853f);
  std::vector<Ox::Polygon> out;
  for (int i = 0; i < 256; ++i) out.push_back(octagon({pos(gen), pos(gen)}, radius(gen), turn(gen)));
  return out;
}

void runPairs(benchmark::State& state, const std::vector<Ox::Polygon>& polys) {
  size_t i = 0, hits = 0;
  const size_t n = polys.size();
  for (auto _ : state) {
    // Step the second index by a prime so pairs do not repeat in a short cycle.
    const Ox::Polygon& a = polys[i % n];
    const Ox::Polygon& b = polys[(i * 37 + 11) % n];
    bool hit = Ox::Polygon::CollisionPolygon(a, b);
    benchmark::DoNotOptimize(hit);
    hits += hit;
    ++i;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["overlap_share"] = static_cast<double>(hits) / static_cast<double>(i ? i : 1);
}

void BM_SeparatingAxis_Overlapping(benchmark::State& state) { runPairs(state, field(0.5f, 1)); }
void BM_SeparatingAxis_FarApart(benchmark::State& state) { runPairs(state, field(2000, 2)); }
void BM_SeparatingAxis_Scattered(benchmark::State& state) { runPairs(state, field(6, 3)); }

BENCHMARK(BM_SeparatingAxis_Overlapping);
BENCHMARK(BM_SeparatingAxis_FarApart);
BENCHMARK(BM_SeparatingAxis_Scattered);

}  // namespace

BENCHMARK_MAIN();
