// Action costs: a cover search against an enemy with 32 covers in range, and a frame of 50
// graph-driven characters running movement actions (whole frame and the graphs' share).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "ai_graph/actions/cover_actions.h"
#include "ai_graph/actions/movement.h"
#include "ai_graph/ai_controller.h"
#include "ai_graph/brain.h"
#include "ai_graph/state.h"
#include "characters/actors/actor.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/nav/nav_mesh.h"

namespace {

// The reset comes first, so each benchmark builds on an empty world. The slab is 1 thick and
// centred at -0.5, which puts its top at y = 0, the height used for covers and characters.
void Ground() {
  eng::Engine::Reset();
  content::DefineActorLayers();
  content::BuildStaticBox("Ground", {0, -0.5f, 0}, {120, 1, 120});
}

// Changes only the agent radius in a copy of the current settings, and stores it before building.
// Call it after the static geometry is in place, since the build can only take in what exists by
// then.
void Bake() {
  eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
  s.agentRadius = 0.3f;
  eng::NavMesh::SetBuildSettings(s);
  eng::NavMesh::Build();
}

void BM_FindCoverAgainst32Covers(benchmark::State& st) {
  Ground();
  // 32 low covers on a ring of radius 12 round the actor, each facing north (the enemy's side).
  for (int i = 0; i < 32; ++i) {
    // 6.2831853 is a full turn in radians, so neighbours are 1/32 turn apart: i = 0 lands at (0,
    // 0, 12) and i = 8 at (12, 0, 0).
    const float a = static_cast<float>(i) * 6.2831853f / 32;
    content::BuildCover("Crate", {12 * std::sin(a), 0, 12 * std::cos(a)}, 1.5f, 1, 0.5f, 0, true);
  }
  Bake();
  auto& actor = *content::SpawnHumanoid({0, 0, 0}, 0).GetComponent<Ostrim::Actor>();
  // One frame runs outside the timed loop, so the first-frame work of the new objects is not
  // measured.
  eng::Engine::Get().Frame(1.0f / 30);
  Ostrim::AI::State state;
  state.Setup(nullptr, &actor);
  Ostrim::AI::FindCoverAgainst find;
  // The enemy stands at z = 40, well outside the ring of covers.
  find.EnemyPosition = Ostrim::AI::Value(eng::Vec3(0, 0, 40));
  // Declared outside the loop, so whatever the action stores here carries over from one iteration
  // to the next.
  Ostrim::AI::ActionState values;
  int found = 0;
  for (auto _ : st) {
    const Ostrim::AI::AIResult r = find.Update(state, 0, values);
    // Adds 1 for a success and 0 otherwise; the counter divides by the iterations, so "found"
    // reads 1 when every search succeeded.
    found += r.Type == Ostrim::AI::AIResultType::Success;
    benchmark::DoNotOptimize(r);
  }
  st.counters["found"] = benchmark::Counter(found, benchmark::Counter::kAvgIterations);
  eng::Engine::Reset();
}
BENCHMARK(BM_FindCoverAgainst32Covers)->Unit(benchmark::kMicrosecond);

// 50 characters: a third walk to a far point and back, a third keep a distance band from the
// middle, a third steer along their right.
std::vector<std::shared_ptr<Ostrim::AI::Brain>> MovementScene() {
  Ground();
  Bake();
  std::vector<std::shared_ptr<Ostrim::AI::Brain>> brains;
  for (int i = 0; i < 50; ++i) {
    auto brain = std::make_shared<Ostrim::AI::Brain>();
    brain->AddLayer("Main");
    brain->SetVisibleTargetIfNone = false;
    std::shared_ptr<Ostrim::AI::BaseAction> action;
    if (i % 3 == 0) {
      auto m = std::make_shared<Ostrim::AI::MoveTo>();
      // Each walker gets its own goal: x = i - 25 runs from -25 for the first to 23 for i = 48.
      m->Position = Ostrim::AI::Value(eng::Vec3(static_cast<float>(i) - 25, 0, 40));
      action = m;
    } else if (i % 3 == 1) {
      auto m = std::make_shared<Ostrim::AI::MaintainDistance>();
      m->MinDistance = Ostrim::AI::Value(20.0f);
      m->MaxDistance = Ostrim::AI::Value(24.0f);
      action = m;
    } else {
      auto m = std::make_shared<Ostrim::AI::Move>();
      m->Direction = Ostrim::AI::Value(Ostrim::Direction::Right);
      // Far longer than the 120-wide ground, so covering the distance does not end the action.
      m->Distance = Ostrim::AI::Value(1000.0f);
      action = m;
    }
    const int32_t id = brain->AddAction(0, 0, action);
    // The layer's entry trigger has to point at the new action's id, or nothing would lead the
    // graph into it.
    brain->GetNodeTrigger(brain->Layers[0].Entry.Init)->Target = id;
    // The batch lives to the end of this loop pass, so it is still open when the controller gets
    // its brain below.
    eng::BuildBatch batch;
    // Ten columns and five rows, 4 apart: i = 23 stands at x = -6, z = 0. Sides alternate with i.
    auto* d = content::SpawnAIHumanoid("AI", "", {static_cast<float>(i % 10) * 4 - 18, 0, static_cast<float>(i / 10) * 4 - 8},
                                       i % 2, 0)
                  .GetComponent<Ostrim::AIController>();
    // The controller gets a raw pointer. The returned vector is what keeps the brains alive, so
    // callers must hold it until the engine is reset.
    d->Brain = brain.get();
    brains.push_back(brain);
  }
  // One second of game time passes untimed, so spawning and the first steps of the actions stay
  // out of the figures.
  for (int i = 0; i < 30; ++i) eng::Engine::Get().Frame(1.0f / 30);
  return brains;
}

void BM_MovementActions50Frame(benchmark::State& st) {
  auto brains = MovementScene();
  for (auto _ : st) eng::Engine::Get().Frame(1.0f / 30);
  eng::Engine::Reset();
}
BENCHMARK(BM_MovementActions50Frame)->Unit(benchmark::kMicrosecond);

// Steps the graphs without running engine frames, so game time stands still between iterations and
// motors and physics add nothing to the cost.
void BM_MovementActions50Graphs(benchmark::State& st) {
  auto brains = MovementScene();
  for (auto _ : st)
    for (Ostrim::AIController* d : Ostrim::AIController::All()) d->State->Update();
  eng::Engine::Reset();
}
BENCHMARK(BM_MovementActions50Graphs)->Unit(benchmark::kMicrosecond);

}  // namespace
