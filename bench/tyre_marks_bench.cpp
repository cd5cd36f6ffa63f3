// The police car's tyre-mark ribbon: one rebuild of a full ring of marks into its mesh, the
// work a skidding car asks for every frame (on a task in the game; here on this thread).
#include <benchmark/benchmark.h>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "vehicle/body/motrel_skidmarks.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace {

void BM_TyreMarksRebuildFullRing(benchmark::State& state) {
  eng::Engine::Reset();
  *Motrel_SceneManager::mutlithreadingSupported = false;
  Motrel_Skidmarks& marks = eng::GameObject::Create("Marks").AddComponent<Motrel_Skidmarks>();
  // Strips of 50 marks, so the ring holds strip starts as well as connected quads.
  int last = -1;
  for (int i = 0; i < marks.maxMarks; ++i) {
    if (i % 50 == 0) last = -1;
    last = marks.AddSkidMark({0.3f * (i % 50), 0, 2.0f * (i / 50)}, {0, 1, 0}, 0.5f, 0.3f, last);
  }
  for (auto _ : state) {
    marks.updated = true;
    marks.LateUpdate();
    benchmark::DoNotOptimize(marks.mesh->get()->vertexCount());
  }
  state.counters["vertices"] = marks.mesh->get()->vertexCount();
  eng::Engine::Reset();
}
BENCHMARK(BM_TyreMarksRebuildFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace
