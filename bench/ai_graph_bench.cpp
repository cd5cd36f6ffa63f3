// Behaviour-graph costs: one frame of the whole character (driver, motor, actor) with 1 and
// 50 graph drivers, the drivers' share alone, and reading a brain file.
#include <benchmark/benchmark.h>

#include "ai_graph/ai_controller.h"
#include "ai_graph/brain.h"
#include "ai_graph/brain_storage.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "content/registry.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"

namespace {

void Scene(int drivers) {
  eng::Engine::Reset();
  content::RegisterAll();
  content::DefineActorLayers();
  content::BuildStaticBox("Ground", {0, -0.5f, 0}, {120, 1, 120});
  for (int i = 0; i < drivers; ++i) {
    const int side = i % 2;
    const float x = static_cast<float>((i / 2) % 10) * 4 - 18, z = side ? 8.0f : -8.0f;
    content::SpawnAIHumanoid("AI", side ? "Gunman" : "Officer", {x, 0, z + static_cast<float>(i / 20) * 3}, side,
                             side ? 180.0f : 0.0f);
  }
  for (int i = 0; i < 30; ++i) eng::Engine::Get().Frame(1.0f / 30);  // past spawns and first targets
}

void BM_AIFrame(benchmark::State& st) {
  Scene(static_cast<int>(st.range(0)));
  for (auto _ : st) eng::Engine::Get().Frame(1.0f / 30);
  eng::Engine::Reset();
}
BENCHMARK(BM_AIFrame)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The interpreter's share: every driver's state stepped once.
void BM_AIStateUpdates(benchmark::State& st) {
  Scene(static_cast<int>(st.range(0)));
  for (auto _ : st)
    for (Ostrim::AIController* d : Ostrim::AIController::All()) d->State->Update();
  eng::Engine::Reset();
}
BENCHMARK(BM_AIStateUpdates)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

// The brains' expression transitions: every Expression trigger's condition resolved once for
// every driver, as the transition tests do each frame.
void BM_AIExpressionTransitions(benchmark::State& st) {
  Scene(static_cast<int>(st.range(0)));
  std::vector<std::pair<Ostrim::AI::State*, const Ostrim::AI::Value*>> conditions;
  for (Ostrim::AIController* d : Ostrim::AIController::All())
    for (const Ostrim::AI::NodeTrigger* t : d->State->Brain()->AllNodeTriggers())
      if (t && t->Type == Ostrim::AI::NodeTriggerType::Expression) conditions.emplace_back(&d->State.value, &t->Expression);
  if (conditions.empty()) st.SkipWithError("the brains hold no expression transitions");
  for (auto _ : st)
    for (auto& [state, condition] : conditions) benchmark::DoNotOptimize(state->Dereference(*condition));
  st.counters["conditions"] = static_cast<double>(conditions.size());
  eng::Engine::Reset();
}
BENCHMARK(BM_AIExpressionTransitions)->Arg(50)->Unit(benchmark::kMicrosecond);

void BM_BrainLoad(benchmark::State& st) {
  eng::Engine::Reset();
  const std::string path = std::string(PATROL_CONTENT_DIR) + "/ai/gunman.json";
  for (auto _ : st) {
    std::string error;
    auto brain = Ostrim::AI::ReadBrainFile(path, error);
    benchmark::DoNotOptimize(brain);
  }
}
BENCHMARK(BM_BrainLoad)->Unit(benchmark::kMicrosecond);

}  // namespace
