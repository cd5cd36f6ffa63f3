/*
 * Starts the attribution SDK and, separately, turns the attribution data it holds into an organic
 * flag for the ads manager and analytics events. The two components share no state of their own
 * and meet only in the SDK: the check asks GetAttribution once from Start, so data that arrives
 * afterwards does not change the outcome.
 */
#include "services/analytics/solar_engine.h"

#include <charconv>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "engine/device/application.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/design_analytics.h"
#include "sdk/analytics/event_analytics.h"
#include "services/ads/ads_manager.h"

using sdk::analytics::AttributionAnalytics;
using sdk::analytics::AttributionData;

namespace {

std::string DataText(const AttributionData& data) {
  std::string out = "{";
  for (const auto& [k, v] : data) {
    // The size exceeds 1 once a pair has followed the brace, so the first pair gets no comma: a=1,
    // b=2 gives {"a": "1", "b": "2"} and an empty map gives {}.
    if (out.size() > 1) out += ", ";
    out += "\"" + k + "\": \"" + v + "\"";
  }
  return out + "}";
}

// Both services get the event.
void SendBoth(const char* event) {
  sdk::analytics::DesignAnalytics::NewDesignEvent(event);
  sdk::analytics::EventAnalytics::LogEvent(event);
  eng::Log::Info(std::string("[SolarEngineAttribution] ") + event);
}

// The whole text as a decimal integer; anything else counts as 0.
int ParseChannel(const std::string& s) {
  int v = 0;
  const char* end = s.data() + s.size();
  auto [p, ec] = std::from_chars(s.data(), end, v);
  // from_chars stops at the first character it cannot use, so p == end refuses "12x", while "-1"
  // passes with its sign. A number too large for int sets ec and also gives 0.
  return ec == std::errc() && p == end ? v : 0;
}

void SetOrganic(bool organic) {
  if (AdsManager* ads = AdsManager::Instance()) ads->IsOrganicUser = organic;
}

}  // namespace

void SolarEngineInit::Start() {
  AttributionAnalytics::PreInitialize(AppKey);
  sdk::analytics::AttributionConfig config;
  config.logEnabled = true;
  config.attAuthorizationWaitingInterval = 0;
  config.remoteConfigEnabled = true;
  config.remoteConfigMergeType = 0;
  AttributionAnalytics::Initialize(
      AppKey, config, [](int code) { eng::Log::Infof("initialization Success: {}", code); },
      [](int code, const AttributionData& data) {
        if (code != 0) {
          eng::Log::Infof("errorCode = {}", code);
        } else {
          eng::Log::Info("attSuccessCallback =" + DataText(data));
        }
      });
}

void SolarEngineAttribution::Start() { CheckAttribution(); }

void SolarEngineAttribution::CheckAttribution() {
  const std::optional<AttributionData> data = AttributionAnalytics::GetAttribution();
  if (data && !data->empty()) {
    const char* event;
    auto id = data->find("channel_id");
    if (id != data->end() && data->count("channel_name")) {
      if (ParseChannel(id->second) == -1) {
        SetOrganic(true);
        event = "NewOragnicUser";
      } else {
        SetOrganic(false);
        event = "NewCampaignUser";
      }
    } else {
      SetOrganic(true);
      event = "NewNoChannel";
    }
    // Written for every non-empty answer, the one without a channel included; the no-data branch
    // leaves the key untouched.
    eng::SettingsStore::SetInt(kAttributionKey, kAttributionFound);
    SendBoth(event);
  } else {
    // IsOrganicUser keeps its earlier value here, since SetOrganic is not called.
    SendBoth("NewNoAtt");
    if (eng::Application::internetReachability() == eng::NetworkReachability::NotReachable) SendBoth("NewNoNetwork");
  }
  SendBoth("NewcheckAtt");
}
