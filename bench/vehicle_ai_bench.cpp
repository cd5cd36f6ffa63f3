// Physics frames of AI-driven police cars: lapping a loop of waypoints, and one car chasing a
// target through a field of 500 colliders inside its 300 m detector.
#include <benchmark/benchmark.h>

#include "content/vehicle/vehicle_ai_content.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/nav/nav_mesh.h"
#include "engine/physics/collider.h"
#include "vehicle/core/motrel_ai_waypoints.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/core/parts/motrel_ai.h"

namespace {

// Prepares one world for a benchmark. The order matters: content is registered before anything is
// spawned from it, and the ground must exist and be flagged before NavMesh::Build() runs.
void Setup(float groundHalfSize) {
  eng::Engine::Reset();
  content::RegisterVehicleContent();
  content::RegisterVehicleInputActions();
  content::RegisterVehicleAIContent();
  eng::Time::SetFixedDeltaTime(0.02f);
  eng::GameObject& ground = content::BuildVehicleTestGround(groundHalfSize);
  ground.navigationStatic = true;
  eng::NavMeshBuildSettings s = eng::NavMesh::buildSettings();
  s.voxelSize = 0.5f;
  s.agentRadius = 1;
  eng::NavMesh::SetBuildSettings(s);
  eng::NavMesh::Build();
  Motrel_SceneManager::Instance();
}

// Needs Setup() first, since the template is looked up by name. The result of the child search is
// dereferenced unchecked, so the template must carry a Motrel_AI somewhere in its hierarchy.
Motrel_AI& SpawnAI(const eng::Vec3& at, float yaw) {
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarAITemplate);
  return *eng::Instantiate(*tpl, at, eng::FromEuler(0, yaw, 0)).GetComponentInChildren<Motrel_AI>();
}

void BM_AICarsOnWaypoints(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  Setup(200);
  // Each car laps its own rectangle, 20 m from the next, so they never meet.
  for (int i = 0; i < cars; ++i) {
    // With 20 cars the last x is -190 + 19 * 19 = 171 and its route reaches 179, still inside the
    // 200 given to Setup().
    const float x = -190.0f + 19.0f * static_cast<float>(i);
    Motrel_AIWaypointsContainer& route = content::BuildWaypointRoute(
        "Route", {{x, -150, 80}, {x + 8, -140, 40}, {x + 8, 140, 80}, {x, 150, 40}});
    Motrel_AI& ai = SpawnAI({x, 0.6f, -120}, 0);
    ai.waypointsContainer = &route;
  }
  eng::Engine& engine = eng::Engine::Get();
  // Two simulated seconds outside the timing, so the cars are already under way when measuring
  // starts.
  engine.RunFrames(100, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.counters["cars"] = cars;
  eng::Engine::Reset();
}
BENCHMARK(BM_AICarsOnWaypoints)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_AIChaseAmong500Colliders(benchmark::State& state) {
  Setup(350);
  // A fixed seed puts the posts in the same places on each run, which keeps timings comparable.
  eng::Random::InitState(7);
  for (int i = 0; i < 500; ++i) {
    // The posts are made after Setup() built the navigation mesh, so that mesh does not contain
    // them.
    eng::GameObject& post = eng::GameObject::Create("Post");
    post.isStatic = true;
    // Half of the box height of 1.5 is 0.75, so each post stands on y = 0.
    post.transform().SetPosition({eng::Random::Range(-280.0f, 280.0f), 0.75f, eng::Random::Range(-280.0f, 280.0f)});
    post.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {1, 1.5f, 1}; });
  }
  // The target starts at z = 30 and the chaser at z = -250: 280 m apart, just within detector
  // range.
  eng::GameObject& target =
      eng::Instantiate(*eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate), eng::Vec3{0, 0.6f, 30},
                       eng::QuatIdentity());
  target.SetTag("Player");
  Motrel_AI& ai = SpawnAI({0, 0.6f, -250}, 0);
  ai.navigationMode = Motrel_AI::NavigationMode::ChaseTarget;
  eng::Engine& engine = eng::Engine::Get();
  engine.RunFrames(50, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  // Read after the timed loop; zero would show that the detector held no target at the end.
  state.counters["targets"] = static_cast<double>(ai.targetsInZone.size());
  eng::Engine::Reset();
}
BENCHMARK(BM_AIChaseAmong500Colliders)->Unit(benchmark::kMicrosecond);

}  // namespace
