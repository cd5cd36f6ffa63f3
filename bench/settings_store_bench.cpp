// Cost of one settings write (a durable autocommit statement) and one read, on a file store.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "engine/core/settings_store.h"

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

}  // namespace
