// Frames of 50 complete police cars (sound, particles, lights, tilt, exhausts, wheel blur,
// recorder) driving on flat asphalt, all forced to level of detail 0 or 3; reported per car.
#include <benchmark/benchmark.h>

#include "bench/police_car_fleet.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "vehicle/body/motrel_lod.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace {

void BM_PoliceCarFrameAtLod(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  constexpr int kCars = 50;
  std::vector<Motrel_CarController*> all = bench::SpawnPoliceCarFleet(kCars);
  for (Motrel_CarController* car : all) car->LOD()->forceToFirstLevel = level == 0;
  // Level 3 comes from distance alone (forcing the last level gives 2): a camera 10 km away.
  eng::GameObject& far = eng::GameObject::Create("FarCamera");
  far.transform().SetPosition({10000, 0, 0});
  Motrel_SceneManager::Instance()->activeMainCamera = &far.AddComponent<eng::Camera>();
  eng::Engine& engine = eng::Engine::Get();
  engine.RunFrames(50, 0.02f);  // settle on the suspension, every effect made
  for (Motrel_CarController* c : all) {
    c->throttleInput_P = 0.6f;
    c->steerInput_P = 0.3f;
  }
  engine.RunFrames(50, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.counters["lod"] = level;
  state.counters["car_frames/s"] =
      benchmark::Counter(static_cast<double>(kCars) * state.iterations(), benchmark::Counter::kIsRate);
  state.counters["s_per_car"] =
      benchmark::Counter(kCars, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.counters["lod_seen"] = all.front()->LOD()->currentLODLevel;
  eng::Engine::Reset();
}
BENCHMARK(BM_PoliceCarFrameAtLod)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace
