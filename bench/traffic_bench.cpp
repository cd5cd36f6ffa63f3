// Traffic and a growing "Gameplay" scene: what one physics step or one frame costs as the
// number of cars, civilians and actors grows. One frame of 0.02 s runs exactly one physics step.
#include <benchmark/benchmark.h>

#include <vector>

#include "aircraft_traffic/traffic/lanix.h"
#include "aircraft_traffic/traffic/lanix_lane.h"
#include "aircraft_traffic/traffic/lanix_waypoint.h"
#include "content/ai/ai_content.h"
#include "content/characters/humanoid_content.h"
#include "content/gameplay/gameplay_scene.h"
#include "content/registry.h"
#include "content/traffic/traffic_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"

namespace {

using eng::Vec3;

constexpr float kDt = 0.02f;
// The fixed network: 16 closed loops (two 400 m straights joined by bends of 30 m radius),
// 150 m apart, each with room for 16 cars 50 m apart.
constexpr int kLoops = 16;
constexpr int kSlotsPerLoop = 16;
constexpr float kHalfStraight = 200;
constexpr float kBendRadius = 30;
constexpr float kLoopSpacing = 150;

Vec3 LoopOrigin(int loop) {
  return Vec3((loop % 4) * kLoopSpacing - 1.5f * kLoopSpacing, 0, (loop / 4) * (2 * kHalfStraight + 150) - 750);
}

void BuildLoop(int loop) {
  const Vec3 o = LoopOrigin(loop);
  const float d = 2 * kBendRadius;
  using content::LanePointsOnArc, content::LanePointsOnLine;
  std::vector<Vec3> north = LanePointsOnLine(o + Vec3(0, 0, -kHalfStraight), o + Vec3(0, 0, kHalfStraight), 50);
  std::vector<Vec3> topAndSouth = LanePointsOnArc(o + Vec3(kBendRadius, 0, kHalfStraight), kBendRadius, 180, 0, 8);
  for (const Vec3& p : LanePointsOnLine(o + Vec3(d, 0, kHalfStraight), o + Vec3(d, 0, -kHalfStraight), 50))
    topAndSouth.push_back(p);
  std::vector<Vec3> bottom = LanePointsOnArc(o + Vec3(kBendRadius, 0, -kHalfStraight), kBendRadius, 0, -180, 8);
  Lanix_Lane* lanes[3] = {&Lanix::CreateNewLaneWithWaypoints(north, 1.5f, 50),
                          &Lanix::CreateNewLaneWithWaypoints(topAndSouth, 1.5f, 50),
                          &Lanix::CreateNewLaneWithWaypoints(bottom, 1.5f, 50)};
  for (int i = 0; i < 3; ++i) {
    Lanix_Waypoint* last = Lanix::FindLastWaypointOfLane(*lanes[i]);
    Lanix_Waypoint* first = Lanix::FindFirstWaypointOfLane(*lanes[(i + 1) % 3]);
    if (last && first) last->interConnectionWaypoint = first;
  }
  for (Lanix_Lane* l : lanes) l->UpdateLane();
}

void BuildNetwork() {
  for (int loop = 0; loop < kLoops; ++loop) BuildLoop(loop);
}

// Car k goes on loop k % 16, in slot k / 16: the first eight slots on the north straight, the
// rest on the south one, so any count spreads evenly over the whole network.
void PlaceCar(const eng::GameObject& tpl, int k) {
  const int loop = k % kLoops, slot = k / kLoops;
  const Vec3 o = LoopOrigin(loop);
  const float z = -kHalfStraight + 25 + (slot % 8) * 50.0f;
  if (slot < 8) eng::Instantiate(tpl, o + Vec3(0, 0, z), eng::QuatIdentity());
  else eng::Instantiate(tpl, o + Vec3(2 * kBendRadius, 0, -z), eng::AngleAxis(180, eng::vec3::up));
}

void BM_TrafficStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  eng::Engine::Reset();
  content::RegisterTrafficContent();
  eng::Time::SetFixedDeltaTime(kDt);
  content::BuildTrafficTestGround(1500);
  BuildNetwork();
  const eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kTrafficCarTemplate);
  if (!tpl) {
    state.SkipWithError("no traffic car template");
    return;
  }
  for (int k = 0; k < cars; ++k) PlaceCar(*tpl, k);
  eng::Engine& engine = eng::Engine::Get();
  engine.RunFrames(150, kDt);  // settled, up to speed
  for (auto _ : state) engine.Frame(kDt);
  state.counters["cars"] = cars;
  state.counters["us_per_car"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * cars * 1e-6,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_TrafficStep)->Arg(1)->Arg(16)->Arg(64)->Arg(128)->Arg(256)->Unit(benchmark::kMicrosecond);

// The "Gameplay" scene with n traffic cars on the network, n civilians and n actors standing
// about in it.
void BM_GameplayFrame(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  eng::Engine::Reset();
  content::RegisterAll();
  eng::SceneManager::LoadSceneNow(content::kGameplayScene);
  content::BuildTrafficTestGround(1500);  // the scene's own ground is smaller than the network
  BuildNetwork();
  const eng::GameObject* car = eng::Resources::Load<eng::GameObject>(content::kTrafficCarTemplate);
  if (!car) {
    state.SkipWithError("a template is missing");
    return;
  }
  for (int k = 0; k < n; ++k) {
    PlaceCar(*car, k);
    // Civilians and actors on a pavement grid beside the loops, 6 m apart.
    const float x = -320.0f - 6.0f * static_cast<float>(k % 20), z = 6.0f * static_cast<float>(k / 20);
    content::SpawnHumanoid(Vec3(x, 0, z), 0);
    content::SpawnAIHumanoid("Actor", "Gunman", Vec3(x, 0, z - 400), 0, 0);
  }
  eng::Engine& engine = eng::Engine::Get();
  engine.RunFrames(100, kDt);
  for (auto _ : state) engine.Frame(kDt);
  state.counters["n"] = n;
  state.counters["objects"] = static_cast<double>(eng::AllSceneObjects().size());
  eng::Engine::Reset();
}
BENCHMARK(BM_GameplayFrame)->Arg(0)->Arg(8)->Arg(32)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace
