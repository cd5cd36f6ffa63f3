// Cost of one settings write (a durable autocommit statement) and one read, on a file store;
// and the customisation writes that go through it (a loadout, a set-up initialisation).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "bench/police_car_fleet.h"
#include "content/vehicle/vehicle_content.h"
#include "engine/core/engine.h"
#include "engine/core/resources.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "vehicle/core/motrel_car_controller.h"
#include "vehicle/core/motrel_scene_manager.h"
#include "vehicle/customisation/motrel_customizer.h"
#include "vehicle/customisation/motrel_vehicle_upgrade_customization_manager.h"

namespace {

namespace fs = std::filesystem;

// A file store in its own temporary directory, removed afterwards.
class TempStore {
 public:
  TempStore() {
    std::string tmpl = (fs::temp_directory_path() / "settings_bench_XXXXXX").string();
    if (mkdtemp(tmpl.data())) dir_ = tmpl;
    eng::SettingsStore::Open((dir_ / "settings.db").string());
  }
  ~TempStore() {
    eng::SettingsStore::Close();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }
  bool ok() const { return !dir_.empty() && !eng::SettingsStore::Path().empty(); }

 private:
  fs::path dir_;
};

void BM_SettingsStoreSetInt(benchmark::State& state) {
  TempStore store;
  if (!store.ok()) {
    state.SkipWithError("cannot open a file store");
    return;
  }
  int i = 0;
  for (auto _ : state) eng::SettingsStore::SetInt("cash", ++i);
  benchmark::DoNotOptimize(i);
}
BENCHMARK(BM_SettingsStoreSetInt);

void BM_SettingsStoreGetInt(benchmark::State& state) {
  TempStore store;
  if (!store.ok()) {
    state.SkipWithError("cannot open a file store");
    return;
  }
  // A store of realistic size, so the lookup walks a real index.
  for (int k = 0; k < 500; ++k) eng::SettingsStore::SetInt("key" + std::to_string(k), k);
  eng::SettingsStore::SetInt("cash", 12345);
  for (auto _ : state) benchmark::DoNotOptimize(eng::SettingsStore::GetInt("cash"));
}
BENCHMARK(BM_SettingsStoreGetInt);

// The police car with its customisation hub, settled.
Motrel_Customizer& SpawnCustomizedCar() {
  return *bench::SpawnSettledPoliceCar().Customizer();
}

// One loadout written as JSON under its key.
void BM_CustomizationLoadoutSave(benchmark::State& state) {
  TempStore store;
  Motrel_Customizer& hub = SpawnCustomizedCar();
  if (!store.ok()) {
    state.SkipWithError("no temporary store");
    return;
  }
  for (auto _ : state) hub.Save();
  eng::Engine::Reset();
}
BENCHMARK(BM_CustomizationLoadoutSave)->Unit(benchmark::kMicrosecond);

// The handling set-up's initialisation with autoSave on: twelve setters, each storing the
// whole loadout (one frame of the engine included, as the routine runs at its end).
void BM_CustomizationSetUpInitialize(benchmark::State& state) {
  TempStore store;
  Motrel_Customizer& hub = SpawnCustomizedCar();
  if (!store.ok()) {
    state.SkipWithError("no temporary store");
    return;
  }
  Motrel_VehicleUpgrade_CustomizationManager* m = hub.CustomizationManager();
  for (auto _ : state) {
    m->Initialize();
    eng::Engine::Get().Frame(0.0f);
  }
  eng::Engine::Reset();
}
BENCHMARK(BM_CustomizationSetUpInitialize)->Unit(benchmark::kMicrosecond);

}  // namespace
