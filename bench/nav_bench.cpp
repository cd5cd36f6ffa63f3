// Path planning on a 200 m x 200 m navigation mesh with a field of obstacles.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/nav/nav_mesh.h"

namespace {

using eng::NavMesh;
using eng::Vec3;

// A 200 m square with 150 boxes of 2..8 m on a jittered grid (streets between them).
eng::NavGeometry Town() {
  eng::NavGeometry g;
  g.AddQuad(Vec3(0), 200, 200);
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int z = 0; z < 15; ++z)
    for (int x = 0; x < 10; ++x) {
      const Vec3 c(-90 + x * 20 + next() * 6 - 3, 1.5f, -91 + z * 13 + next() * 4 - 2);
      const Vec3 half(1 + next() * 3, 1.5f, 1 + next() * 3);
      g.AddBox(c, eng::FromEuler(0, next() * 90, 0), half);
    }
  return g;
}

void BM_NavCalculatePath(benchmark::State& state) {
  eng::Engine::Reset();
  if (!NavMesh::Build(Town())) {
    state.SkipWithError("bake failed");
    return;
  }
  // Fixed start/end pairs spread over the whole square.
  std::vector<std::pair<Vec3, Vec3>> pairs;
  uint32_t seed = 777;
  auto coord = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return -95.0f + 190.0f * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  while (pairs.size() < 64) {
    Vec3 a(coord(), 0, coord()), b(coord(), 0, coord());
    eng::NavMeshHit ha, hb;
    if (NavMesh::SamplePosition(a, ha, 3, NavMesh::AllAreas) && NavMesh::SamplePosition(b, hb, 3, NavMesh::AllAreas))
      pairs.emplace_back(ha.position, hb.position);
  }
  eng::NavMeshPath path;
  size_t i = 0, corners = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ % pairs.size()];
    benchmark::DoNotOptimize(NavMesh::CalculatePath(a, b, NavMesh::AllAreas, path));
    corners += static_cast<size_t>(path.cornerCount());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
  state.counters["corners"] = benchmark::Counter(static_cast<double>(corners) / static_cast<double>(state.iterations()));
  state.counters["polys"] = NavMesh::polygonCount();
  eng::Engine::Reset();
}
BENCHMARK(BM_NavCalculatePath);

// The bake itself, as a scene load pays it.
void BM_NavBuildTown(benchmark::State& state) {
  eng::Engine::Reset();
  const eng::NavGeometry town = Town();
  for (auto _ : state) benchmark::DoNotOptimize(NavMesh::Build(town));
  eng::Engine::Reset();
}
BENCHMARK(BM_NavBuildTown)->Unit(benchmark::kMillisecond);

}  // namespace
