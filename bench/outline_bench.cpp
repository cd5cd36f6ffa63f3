// The outline's normal smoothing of a car-sized mesh (done once per shared mesh per process).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/render/mesh.h"
#include "frontend/render/outline_shader_custom.h"

namespace {

// A 100 x 100-quad grid with four vertices per quad (hard edges everywhere, as flat-shaded
// models are split): 40,000 vertices; 150 x 100 quads make 60,000.
eng::Mesh& SplitGrid(int quadsX, int quadsZ) {
  std::vector<eng::Vec3> v;
  std::vector<eng::Vec3> n;
  for (int x = 0; x < quadsX; ++x)
    for (int z = 0; z < quadsZ; ++z) {
      const float fx = static_cast<float>(x), fz = static_cast<float>(z);
      for (eng::Vec3 p : {eng::Vec3(fx, 0, fz), eng::Vec3(fx + 1, 0, fz), eng::Vec3(fx, 0, fz + 1),
                          eng::Vec3(fx + 1, 0, fz + 1)}) {
        p.y = 0.1f * static_cast<float>((x * 7 + z * 3) % 5);
        v.push_back(p);
        n.push_back(glm::normalize(eng::Vec3(0.1f * static_cast<float>(x % 3), 1, 0.1f * static_cast<float>(z % 4))));
      }
    }
  auto& m = eng::Mesh::Create("SplitGrid");
  m.SetVertices(v);
  m.SetNormals(n);
  return m;
}

void BM_SmoothNormals60k(benchmark::State& state) {
  eng::Engine::Reset();
  eng::Mesh& mesh = SplitGrid(150, 100);
  for (auto _ : state) benchmark::DoNotOptimize(OutlineShaderCustom::SmoothNormals(mesh));
  state.SetItemsProcessed(state.iterations() * mesh.vertexCount());
  eng::Engine::Reset();
}
BENCHMARK(BM_SmoothNormals60k)->Unit(benchmark::kMillisecond);

}  // namespace
