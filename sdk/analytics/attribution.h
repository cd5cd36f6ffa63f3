#pragma once
// Stand-in for the attribution and ad-revenue tracking service. Lines go to
// attribution.jsonl: {"type":"init","code":0,...}, {"type":"attribution","code":0,"data":{...}},
// {"type":"ad_impression",...}. The app key comes from the caller (the game's configuration)
// and is never written to the log or the file: only whether one was given.
//
// After a successful Initialize, the install's attribution arrives after the script's
// latency (real seconds): GetAttribution() answers it from then on, and the attribution
// callback gets it through the main-thread queue. Scripted outcomes: organic
// ({"channel_id":"-1","channel_name":"organic"}), campaign (the script's id and name),
// no channel (an id without a name), none (the callback gets kErrorNoAttribution and no
// data ever arrives), or any data map the script gives.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sdk/analytics/event_file.h"

namespace sdk::analytics {

using AttributionData = std::map<std::string, std::string>;

struct AttributionConfig {
  bool logEnabled = false;
  bool debugModel = false;
  bool isGDPRArea = false;
  bool adPersonalizationEnabled = false;
  bool adUserDataEnabled = false;
  bool isEnable2GReporting = false;
  bool isCoppaEnabled = false;
  bool isKidsAppEnabled = false;
  bool delayDeeplinkEnable = false;
  int attAuthorizationWaitingInterval = 0;
  bool remoteConfigEnabled = false;
  int remoteConfigMergeType = 0;
};

struct AdImpression {
  std::string adNetworkPlatform;
  std::string mediationPlatform;
  std::string adNetworkAppId;
  std::string adNetworkAdId;
  int adType = 0;
  double ecpm = 0;
  std::string currency = "USD";
  bool isRenderSuccess = true;
};

enum class AttributionOutcome { Organic, Campaign, NoChannel, None };

struct AttributionScript {
  AttributionOutcome outcome = AttributionOutcome::Organic;
  std::string campaignChannelId = "1001";
  std::string campaignChannelName = "campaign";
  std::optional<AttributionData> data;  // when set, delivered as it is
  double latency = 1.0;
};

class AttributionAnalytics {
 public:
  static constexpr const char* kFileName = "attribution.jsonl";
  static constexpr int kErrorMissingAppKey = 101;
  static constexpr int kErrorNoAttribution = 1001;

  static void PreInitialize(const std::string& appKey);
  // onInit gets 0 on success or an error code; onAttribution gets 0 and the data, or an
  // error code and an empty map. Both arrive through the main-thread queue.
  static void Initialize(const std::string& appKey, const AttributionConfig& config,
                         std::function<void(int code)> onInit,
                         std::function<void(int code, const AttributionData& data)> onAttribution);
  static bool isInitialized();
  // The install's attribution once it has arrived; empty before.
  static std::optional<AttributionData> GetAttribution();
  static void TrackAdImpression(const AdImpression& impression);

  static AttributionScript& script();
  static std::vector<Line> ReadBack();
};

}  // namespace sdk::analytics
