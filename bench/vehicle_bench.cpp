// Physics steps of complete police cars (drivetrain, wheels, hub) driving on flat asphalt.
// One frame of 0.02 s runs exactly one physics step.
#include <benchmark/benchmark.h>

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
  eng::Engine::Reset();
  content::RegisterVehicleContent();
  eng::Time::SetFixedDeltaTime(0.02f);
  content::BuildVehicleTestGround(2500.0f);
  Motrel_SceneManager::Instance();
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceCarTemplate);
  std::vector<Motrel_CarController*> all;
  for (int i = 0; i < cars; ++i) {
    // A grid far enough apart that the cars' circles never meet.
    eng::Vec3 at{(i % 10) * 80.0f - 360.0f, 0.6f, (i / 10) * 80.0f - 160.0f};
    all.push_back(eng::Instantiate(*tpl, at, eng::QuatIdentity()).GetComponent<Motrel_CarController>());
  }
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
  eng::Engine::Reset();
}
BENCHMARK(BM_PoliceCarPhysicsStep)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond);

}  // namespace
