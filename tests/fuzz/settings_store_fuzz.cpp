// A settings-store file with damaged bytes, opened as the game opens it at start. Either the
// file opens as a store that answers reads and takes writes, or it is moved aside byte for
// byte with one line and a fresh store starts; nothing crashes.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/core/settings_store.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

fs::path dir;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  dir = fuzz::TempDir("patrol-fuzz-store");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  eng::SettingsStore::Close();
  for (const auto& e : fs::directory_iterator(dir)) fs::remove(e.path());
  const fs::path file = dir / "settings.db";
  const std::string bytes = fuzz::Text(data, size);
  fuzz::WriteFile(file, bytes);
  eng::Log::ClearCapture();
  eng::SettingsStore::Open(file.string());
  const int complaintsAtOpen = fuzz::Complaints();

  fs::path aside;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("settings.db.corrupt-", 0) == 0 && name.find("-wal") == std::string::npos &&
        name.find("-shm") == std::string::npos && name.find("-journal") == std::string::npos)
      aside = e.path();
  }
  if (!aside.empty()) {
    FUZZ_CHECK(fuzz::ReadFile(aside) == bytes);  // kept as it was, for a look later
    FUZZ_CHECK(complaintsAtOpen == 1);
    FUZZ_CHECK(eng::SettingsStore::Path() == file.string());
    FUZZ_CHECK(eng::SettingsStore::GetInt("coins", -1) == -1);  // fresh
  } else {
    FUZZ_CHECK(complaintsAtOpen <= 1);
  }
  // Whatever opened answers reads of every type and keeps an acknowledged write.
  (void)eng::SettingsStore::GetInt("coins", 3);
  (void)eng::SettingsStore::GetFloat("volume", 0.5f);
  (void)eng::SettingsStore::GetString("rebinds", "");
  (void)eng::SettingsStore::HasKey("nan");
  eng::Log::ClearCapture();
  eng::SettingsStore::SetInt("fuzz-written", 42);
  const bool acknowledged = fuzz::Complaints() == 0;
  if (acknowledged) FUZZ_CHECK(eng::SettingsStore::GetInt("fuzz-written", 0) == 42);
  eng::SettingsStore::Close();
  // Opened again, a store that took the write still has it.
  if (acknowledged && aside.empty()) {
    eng::Log::ClearCapture();
    eng::SettingsStore::Open(file.string());
    if (fuzz::Complaints() == 0) FUZZ_CHECK(eng::SettingsStore::GetInt("fuzz-written", 0) == 42);
    eng::SettingsStore::Close();
  }
  return 0;
}
