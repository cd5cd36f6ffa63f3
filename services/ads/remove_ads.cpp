// The timed ad removal. The end time is stored as ISO-8601 UTC text with milliseconds
// ("2025-03-01T10:30:00.000Z"), which reads back the same whatever the device's language.
#include <chrono>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "services/ads/ads_manager.h"

namespace {

using namespace std::chrono;

eng::Static<std::string> gLastUnreadable;

}  // namespace

void AdsManager::BuyRemoveAds() {
  const std::string until = eng::FormatDateTime(eng::Clock::UtcNow() + minutes{kRemoveAdsMinutes});
  eng::SettingsStore::SetString(kRemoveAdsEndTimeKey, until);
  eng::SettingsStore::Save();
  eng::Log::Info("Ads removed until: " + until);
}

bool AdsManager::AreAdsRemoved() {
  if (!eng::SettingsStore::HasKey(kRemoveAdsEndTimeKey)) return false;
  const std::string stored = eng::SettingsStore::GetString(kRemoveAdsEndTimeKey);
  const auto until = eng::ParseDateTime(stored);
  if (!until) {
    // Said once per stored text: this is asked at every show.
    if (*gLastUnreadable == stored) return false;
    *gLastUnreadable = stored;
    eng::Log::Warningf("[Ads] unreadable {} '{}': ads are not removed", kRemoveAdsEndTimeKey, stored);
    return false;
  }
  return eng::Clock::UtcNow() < *until;
}

void AdsManager::RemoveADs() {
  eng::SettingsStore::SetInt(kRemoveAdsKey, 1);
  HideAllBanners();
}
