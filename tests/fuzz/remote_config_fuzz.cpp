// The remote-config stand-in's two readers of outside data: the fetched document and the
// saved copy of activated values (remote_config.json in the data directory). The first byte
// picks which one the rest of the input feeds. A refused document leaves the activated
// values and the saved copy as they were.
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/tasks.h"
#include "engine/device/application.h"
#include "sdk/remote_config/remote_config.h"
#include "services/remote_config/app_version.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;
using namespace sdk::remote_config;

namespace {

fs::path dir;

// Runs tasks and the main-thread queue until pred holds.
template <class P>
bool Pump(P pred) {
  for (int i = 0; i < 100 && !pred(); ++i) {
    eng::Tasks::WaitIdle();
    eng::MainThread::Drain();
  }
  return pred();
}

void Fresh() {
  eng::Engine::Reset();
  eng::Application::SetPersistentDataPath(dir.string());
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
}

// The saved copy as read at start, then a fetch answered from the cache it dates.
void SavedCopy(const std::string& bytes) {
  const fs::path saved = dir / "remote_config.json";
  fuzz::WriteFile(saved, bytes);
  eng::Log::ClearCapture();
  (void)RemoteConfig::AllKeys();
  (void)RemoteConfig::GetValue("coins").longValue();
  FUZZ_CHECK(fuzz::Complaints() <= 1);
  std::optional<TaskResult> got;
  RemoteConfig::FetchAsync(3600, [&](const TaskResult& r) { got = r; });
  FUZZ_CHECK(Pump([&] { return got.has_value(); }));
  FUZZ_CHECK(fuzz::ReadFile(saved) == bytes);  // reading never rewrites it
}

// A fetched document over values activated in an earlier run.
void Fetched(const std::string& bytes) {
  const fs::path saved = dir / "remote_config.json";
  const std::string earlier = R"({"active":{"coins":"7"},"lastSuccessfulFetchMs":1700000000000})";
  fuzz::WriteFile(saved, earlier);
  const fs::path doc = dir / "document.json";
  fuzz::WriteFile(doc, bytes);
  RemoteConfig::SetSourceFile(doc.string());
  eng::Log::ClearCapture();
  std::optional<TaskResult> got;
  RemoteConfig::FetchAsync(0, [&](const TaskResult& r) { got = r; });
  FUZZ_CHECK(Pump([&] { return got.has_value(); }));
  std::optional<bool> activated;
  RemoteConfig::ActivateAsync([&](bool a) { activated = a; });
  FUZZ_CHECK(Pump([&] { return activated.has_value(); }));
  if (!got->completed) {
    FUZZ_CHECK(!got->error.empty());
    FUZZ_CHECK(fuzz::Complaints() == 1);
    FUZZ_CHECK(!*activated);
    FUZZ_CHECK(RemoteConfig::GetValue("coins").stringValue() == "7");
    FUZZ_CHECK(fuzz::ReadFile(saved) == earlier);
  } else {
    // Every value read the ways the game reads them, the minimum version among them.
    for (const std::string& k : RemoteConfig::AllKeys()) {
      const ConfigValue v = RemoteConfig::GetValue(k);
      (void)v.boolValue();
      (void)v.intValue();
      (void)v.longValue();
      (void)app_version::IsBelow("1.4.2", v.doubleValue());
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  dir = fuzz::TempDir("patrol-fuzz-rc");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  Fresh();
  const std::string rest = fuzz::Text(data + 1, size - 1);
  if (data[0] & 1)
    Fetched(rest);
  else
    SavedCopy(rest);
  return 0;
}
