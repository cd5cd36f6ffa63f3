// Physics steps of police motorbikes riding on a flat street (driving model, two wheel
// colliders, rider, light bar), and the rebuild of a full ring of bike skid marks.
#include <benchmark/benchmark.h>

#include <vector>

#include "content/gameplay/bike_content.h"
#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "gameplay/vehicles/bike/bike_control.h"
#include "gameplay/vehicles/bike/skidmarks.h"

namespace {

void BM_PoliceBikePhysicsStep(benchmark::State& state) {
  const int bikes = static_cast<int>(state.range(0));
  eng::Engine::Reset();
  content::RegisterBikeContent();
  // The fixed step matches the frame length used below, so one frame amounts to one physics step.
  eng::Time::SetFixedDeltaTime(0.02f);
  eng::GameObject& ground = eng::GameObject::Create("Street");
  ground.SetTag(content::kStreetTag);
  ground.transform().SetPosition({0, -0.5f, 0});
  // The street's top is at y = 0 and it reaches 2000 either way along z, leaving room ahead of
  // bikes that start near z = -1500.
  ground.AddComponentWith<eng::BoxCollider>([](eng::BoxCollider& c) { c.size = {1000, 1, 4000}; });
  // The template can be loaded only after RegisterBikeContent has run.
  eng::GameObject* tpl = eng::Resources::Load<eng::GameObject>(content::kPoliceBikeTemplate);
  std::vector<BikeControl*> all;
  for (int i = 0; i < bikes; ++i) {
    // Rows of ten, 20 apart across and 40 apart along the street: i = 13 starts at x = -30, z =
    // -1460.
    const eng::Vec3 at{(i % 10) * 20.0f - 90.0f, content::kPoliceBikeRideHeight, (i / 10) * 40.0f - 1500.0f};
    BikeControl* b = eng::Instantiate(*tpl, at, eng::QuatIdentity()).GetComponent<BikeControl>();
    b->activeControl = true;
    all.push_back(b);
  }
  eng::Engine& engine = eng::Engine::Get();
  // Half a second without throttle lets the bikes settle on their wheels; the 100 frames after it
  // give 2 s of acceleration, so the timed frames measure moving bikes.
  engine.RunFrames(25, 0.02f);
  for (BikeControl* b : all) b->accelFwd = 1;
  engine.RunFrames(100, 0.02f);
  for (auto _ : state) engine.Frame(0.02f);
  state.counters["bikes"] = bikes;
  // Bikes times iterations, divided by the elapsed time: 20 bikes over 1000 frames count as 20000
  // bike steps.
  state.counters["bike_steps/s"] =
      benchmark::Counter(static_cast<double>(bikes) * state.iterations(), benchmark::Counter::kIsRate);
  eng::Engine::Reset();
}
BENCHMARK(BM_PoliceBikePhysicsStep)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_BikeSkidmarksRebuildFullRing(benchmark::State& state) {
  eng::Engine::Reset();
  content::RegisterBikeContent();
  Skidmarks& marks = *content::BuildBikeSkidmarks().GetComponent<Skidmarks>();
  eng::Engine::Get().Frame(0.02f);
  int last = -1;
  // Adds maxMarks marks 0.3 apart. Each call gets the index returned by the one before, which
  // chains them into one trail; the first has no predecessor and passes -1.
  for (int i = 0; i < marks.maxMarks; ++i) last = marks.AddSkidMark({0, 0, i * 0.3f}, {0, 1, 0}, 0.7f, last);
  for (auto _ : state) {
    // Called directly, so every iteration pays for a rebuild although no mark was added since the
    // last one.
    marks.RebuildMesh();
    benchmark::DoNotOptimize(marks.segmentCount());
  }
  state.counters["segments"] = marks.segmentCount();
  eng::Engine::Reset();
}
BENCHMARK(BM_BikeSkidmarksRebuildFullRing)->Unit(benchmark::kMicrosecond);

}  // namespace
