// The police car's tyre-mark ribbon: rebuilds of a full ring of marks into its mesh, the work a
// skidding car asks for every frame (on a task in the game; here on this thread).
#include <benchmark/benchmark.h>

#include <cmath>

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

// A car's steady state: four wheels on a circle lay state.range(0) marks between them per frame
// into a ring that is already full, strips broken now and then; one frame = those marks plus
// the rebuild. 64 and 256 marks a frame: many cars skidding at once.
void BM_TyreMarksSteadyFrame(benchmark::State& state) {
  eng::Engine::Reset();
  *Motrel_SceneManager::mutlithreadingSupported = false;
  Motrel_Skidmarks& marks = eng::GameObject::Create("Marks").AddComponent<Motrel_Skidmarks>();
  const int perFrame = static_cast<int>(state.range(0));
  constexpr int kWheels = 4;
  constexpr float kRadius = 50, kStep = 0.25f;
  int last[kWheels] = {-1, -1, -1, -1};
  long laid[kWheels] = {0, 0, 0, 0};
  int wheel = 0;
  auto lay = [&] {
    const int w = wheel;
    wheel = (wheel + 1) % kWheels;
    if (laid[w] % 200 == 0) last[w] = -1;
    const float a = kStep / kRadius * static_cast<float>(laid[w] % 1256);
    const float r = kRadius + 0.8f * static_cast<float>(w);
    last[w] = marks.AddSkidMark({r * std::cos(a), 0.1f, r * std::sin(a)}, {0, 1, 0}, 0.3f, 0.25f, last[w]);
    ++laid[w];
  };
  for (int i = 0; i < 2 * marks.maxMarks; ++i) lay();
  marks.LateUpdate();
  for (auto _ : state) {
    for (int i = 0; i < perFrame; ++i) lay();
    marks.LateUpdate();
    benchmark::DoNotOptimize(marks.mesh->get()->vertexCount());
  }
  state.counters["vertices"] = marks.mesh->get()->vertexCount();
  eng::Engine::Reset();
}
BENCHMARK(BM_TyreMarksSteadyFrame)->Arg(4)->Arg(8)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace
