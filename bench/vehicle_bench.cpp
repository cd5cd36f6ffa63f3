// Physics steps of complete police cars (drivetrain, wheels, hub) driving on flat asphalt.
// One frame of 0.02 s runs exactly one physics step.
#include <benchmark/benchmark.h>

#include "bench/police_car_fleet.h"
#include "content/vehicle/vehicle_content.h"
#include "content/vehicle/vehicle_input_actions.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/input/motrel_inputs.h"

namespace {

void BM_PoliceCarPhysicsStep(benchmark::State& state) {
  const int cars = static_cast<int>(state.range(0));
  std::vector<Motrel_CarController*> all = bench::SpawnPoliceCarFleet(cars);
  eng::Engine& engine = eng::Engine::Get();
  engine.RunFrames(50, 0.02f);  // settle on the suspension
  for (Motrel_CarController* c : all) {
    Motrel_Inputs* in = content::ExternalInputs(*c);
    in->throttleInput = 0.6f;
    in->steerInput = 0.3f;
  }
  engine.RunFrames(100, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.counters["cars"] = cars;
  state.counters["car_steps/s"] = benchmark::Counter(static_cast<double>(cars) * state.iterations(), benchmark::Counter::kIsRate);
  // Per car, to read beside BulletVehicle's us_per_car (physics_bench.cpp) in the same run.
  state.counters["us_per_car"] = benchmark::Counter(static_cast<double>(cars) * state.iterations() * 1e-6,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  eng::Engine::Reset();
}
BENCHMARK(BM_PoliceCarPhysicsStep)->Arg(1)->Arg(50)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
