// Sensing costs: one DetectActors and one QueryCovers update of a character among 50
// humanoids and 32 covers in range.
#include <benchmark/benchmark.h>

#include <cmath>

#include "ai_graph/actions/sensing.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/engine.h"

namespace {

// Owns the scene as well as the state: the destructor resets the engine, so the state must not be
// used with its actor after the Crowd is gone.
struct Crowd {
  Ostrim::AI::State state;
  Crowd() {
    eng::Engine::Reset();
    content::DefineActorLayers();
    content::BuildStaticBox("Ground", {0, -0.5f, 0}, {120, 1, 120});
    for (int i = 0; i < 32; ++i) {
      const float a = static_cast<float>(i) * 6.2831853f / 32;
      content::BuildCover("Crate", {12 * std::sin(a), 0, 12 * std::cos(a)}, 1.5f, 1, 0.5f, 0, true);
    }
    // 49 others in a fan ahead of the watcher, half of them enemies.
    for (int i = 0; i < 49; ++i) {
      // The angle runs from -1.2 to 1.2 radians and the radius cycles through 5, 8 and so on up to
      // 23. For i = 24 that gives angle 0 and radius 14, straight ahead at (0, 0, 14).
      const float a = -1.2f + 2.4f * static_cast<float>(i) / 48;
      const float r = 5.0f + static_cast<float>(i % 7) * 3;
      content::SpawnHumanoid({r * std::sin(a), 0, r * std::cos(a)}, i % 2);
    }
    auto& actor = *content::SpawnHumanoid({0, 0, 0}, 0).GetComponent<Ostrim::Actor>();
    eng::Engine::Get().Frame(1.0f / 30);
    state.Setup(nullptr, &actor);
    // No brain runs here, so one layer is filled in by hand and given a current node.
    state.Layers.resize(1);
    state.Layers[0].CurrentNode = 1;
  }
  ~Crowd() { eng::Engine::Reset(); }
};

// Builds the crowd before the timed loop and reuses one action and one ActionState throughout, so
// anything they keep between updates is part of what is measured.
template <class A>
void Run(benchmark::State& st, A& action) {
  Crowd crowd;
  Ostrim::AI::ActionState values;
  int found = 0;
  for (auto _ : st) {
    const Ostrim::AI::AIResult r = action.Update(crowd.state, 0, values);
    // A result may carry no values, so it is tested before its first value is counted. The counter
    // reports the average per update.
    if (r.Values) found += (*r.Values)[0].Count();
    benchmark::DoNotOptimize(r);
  }
  st.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
}

void BM_DetectActors50Characters(benchmark::State& st) {
  Ostrim::AI::DetectActors detect;
  Run(st, detect);
}
BENCHMARK(BM_DetectActors50Characters)->Unit(benchmark::kMicrosecond);

void BM_QueryCovers50Characters(benchmark::State& st) {
  Ostrim::AI::QueryCovers query;
  Run(st, query);
}
BENCHMARK(BM_QueryCovers50Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
