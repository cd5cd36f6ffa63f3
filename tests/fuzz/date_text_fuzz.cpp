// Stored date-times: the end of the ad removal ("RemoveAdsEndTime", UTC) and the daily
// reward's last claim (local). A text reads as a time that writes out and reads back the
// same, or as nothing; the ad removal reads its key without touching it.
#include <chrono>
#include <string>

#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "services/ads/ads_manager.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  eng::SettingsStore::Open("");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text = fuzz::Text(data, size);
  for (bool utc : {true, false}) {
    const auto t = eng::ParseDateTime(text, utc);
    if (!t) continue;
    const std::string written = eng::FormatDateTime(*t, utc);
    const auto again = eng::ParseDateTime(written, utc);
    FUZZ_CHECK(again.has_value());
    // Text keeps milliseconds; the parse never gives more.
    FUZZ_CHECK(*again == *t);
    FUZZ_CHECK(eng::FormatDateTime(*again, utc) == written);
  }

  eng::SettingsStore::SetString("RemoveAdsEndTime", text);
  const auto until = eng::ParseDateTime(text);
  const auto now = eng::Clock::UtcNow();
  const bool removed = AdsManager::AreAdsRemoved();
  if (!until || *until <= now) FUZZ_CHECK(!removed);
  FUZZ_CHECK(eng::SettingsStore::GetString("RemoveAdsEndTime") == text);
  return 0;
}
