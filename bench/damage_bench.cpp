// Body damage on the police car's 5,766-vertex shell: a hit (the first one builds the
// octrees), the pass that writes the dents into the meshes (directly and through tasks), and
// the snapshot's JSON both ways.
#include <benchmark/benchmark.h>

#include "bench/police_car_fleet.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/tasks.h"
#include "engine/core/time.h"
#include "vehicle/body/motrel_damage.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"

namespace {

// Every benchmark here starts from this car, freshly spawned on a reset engine, and gives it the
// same front hit, so that variants differ only in the path being timed. The benchmark argument
// picks that path and the label names it. The reference is good only until the engine is reset.
Motrel_Damage& SpawnDamage() {
  return *bench::SpawnSettledPoliceCar().Damage();
}

eng::Collision FrontHit(Motrel_Damage& d) {
  eng::Collision c;
  // An impulse of 45,000 along z. The contact is given in the car's own space and converted to
  // world space, so it stays on the same spot of the body wherever the car has settled.
  c.impulse = eng::Vec3(0, 0, 6 * 7500.0f);
  eng::ContactPoint p;
  p.point = d.CarController()->transform().TransformPoint({0.4f, 0.7f, 2.3f});
  c.contacts.push_back(p);
  return c;
}

void BM_DamageHit(benchmark::State& st) {
  const bool first = st.range(0) != 0;
  Motrel_Damage& d = SpawnDamage();
  const eng::Collision hit = FrontHit(d);
  // This untimed hit builds the octrees, so the "later hit" variant never times a build. The other
  // variant clears them before each timed hit.
  d.OnCollision(hit);
  for (auto _ : st) {
    if (first) {
      st.PauseTiming();
      d.octrees->clear();
      st.ResumeTiming();
    }
    d.OnCollision(hit);
  }
  st.SetLabel(first ? "first hit (builds the octrees)" : "later hit");
  eng::Engine::Reset();
}
BENCHMARK(BM_DamageHit)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_DamageApply(benchmark::State& st) {
  const bool tasks = st.range(0) != 0;
  Motrel_Damage& d = SpawnDamage();
  d.OnCollision(FrontHit(d));
  for (auto _ : st) {
    // Puts the state back to "dent pending" so that each iteration has a full pass to do.
    d.deformingNow = true;
    d.deformed = false;
    if (!tasks) {
      d.CheckDamageRaw();
      continue;
    }
    d.CheckDamage();
    // A pass alternates between workers and the main thread, so waiting for the tasks alone is not
    // enough: the queued main-thread work must run too, until the flag drops.
    while (*d.passRunning) {
      eng::Tasks::WaitIdle();
      eng::MainThread::Drain();
    }
  }
  st.SetLabel(tasks ? "tasks" : "main thread");
  eng::Engine::Reset();
}
BENCHMARK(BM_DamageApply)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DamageSnapshot(benchmark::State& st) {
  const bool load = st.range(0) != 0;
  Motrel_Damage& d = SpawnDamage();
  d.OnCollision(FrontHit(d));
  Motrel_Damage::DamageData data;
  data.Initialize(d);
  const std::string text = Motrel_DamageData::ToJson(data);
  const Motrel_DamageData::Counts counts = Motrel_DamageData::CountsOf(d);
  for (auto _ : st) {
    if (load) {
      // A new object each time, so no load reuses the storage of the one before.
      Motrel_Damage::DamageData out;
      benchmark::DoNotOptimize(Motrel_DamageData::FromJson(text, counts, out));
    } else {
      benchmark::DoNotOptimize(Motrel_DamageData::ToJson(data));
    }
  }
  st.SetLabel(load ? "load (parse and check)" : "save (JSON text)");
  st.counters["bytes"] = static_cast<double>(text.size());
  eng::Engine::Reset();
}
BENCHMARK(BM_DamageSnapshot)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
