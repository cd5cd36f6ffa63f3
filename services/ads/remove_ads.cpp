// The timed ad removal. The end time is stored as ISO-8601 UTC text with milliseconds
// ("2025-03-01T10:30:00.000Z"), which reads back the same whatever the device's language.
#include <chrono>
#include <cstdio>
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

std::string FormatUtc(eng::SystemTime t) {
  const auto ms = time_point_cast<milliseconds>(t);
  const auto day = floor<days>(ms);
  const year_month_day ymd{day};
  const hh_mm_ss<milliseconds> hms{ms - day};
  return fmt::format("{:04d}-{:02d}-{:02d}T{:02d}:{:02d}:{:02d}.{:03d}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                     hms.minutes().count(), static_cast<int>(hms.seconds().count()),
                     static_cast<int>(hms.subseconds().count()));
}

std::optional<eng::SystemTime> ParseUtc(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0, used = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%n", &y, &mo, &d, &h, &mi, &s, &used) != 6)
    return std::nullopt;
  int ms = 0;
  size_t pos = static_cast<size_t>(used);
  if (pos < text.size() && text[pos] == '.') {
    int digits = 0;
    ++pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      if (digits < 3) ms = ms * 10 + (text[pos] - '0');
      ++digits;
      ++pos;
    }
    if (digits == 0) return std::nullopt;
    for (; digits < 3; ++digits) ms *= 10;
  }
  if (pos + 1 != text.size() || text[pos] != 'Z') return std::nullopt;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  if (!ymd.ok() || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 59) return std::nullopt;
  const auto t = sys_days{ymd} + hours{h} + minutes{mi} + seconds{s} + milliseconds{ms};
  return time_point_cast<eng::SystemTime::duration>(t);
}

}  // namespace

void AdsManager::BuyRemoveAds() {
  const std::string until = FormatUtc(eng::Clock::UtcNow() + minutes{kRemoveAdsMinutes});
  eng::SettingsStore::SetString(kRemoveAdsEndTimeKey, until);
  eng::SettingsStore::Save();
  eng::Log::Info("Ads removed until: " + until);
}

bool AdsManager::AreAdsRemoved() {
  if (!eng::SettingsStore::HasKey(kRemoveAdsEndTimeKey)) return false;
  const std::string stored = eng::SettingsStore::GetString(kRemoveAdsEndTimeKey);
  const auto until = ParseUtc(stored);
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
