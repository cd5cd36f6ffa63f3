/*
 * Plays an attribution service from a script and logs each step as a line in a file. Initialize
 * checks the app key, records the result and queues onInit; only on success does it also schedule
 * the attribution, which is logged, stored for GetAttribution and passed to the callback. Ad
 * impressions are simply appended. The flags, script and arrived data live in one engine system.
 */
#include "sdk/analytics/attribution.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "sdk/common/deliver.h"

namespace sdk::analytics {
namespace {

class AttributionState : public eng::EngineSystem {
 public:
  AttributionScript script;
  bool preInitialized = false;
  bool initialized = false;
  std::optional<AttributionData> data;
};
AttributionState& St() { return eng::Engine::Get().GetSystem<AttributionState>(); }

// Built on first use and shared by all the writers and ReadBack here.
const EventFile& File() {
  static const EventFile f(AttributionAnalytics::kFileName);
  return f;
}

// Explicit data wins over the outcome, so outcome None with data set still delivers that data. An
// empty optional means no attribution, which the caller turns into kErrorNoAttribution.
std::optional<AttributionData> DataFor(const AttributionScript& s) {
  if (s.data) return s.data;
  switch (s.outcome) {
    case AttributionOutcome::Organic: return AttributionData{{"channel_id", "-1"}, {"channel_name", "organic"}};
    case AttributionOutcome::Campaign:
      return AttributionData{{"channel_id", s.campaignChannelId}, {"channel_name", s.campaignChannelName}};
    case AttributionOutcome::NoChannel: return AttributionData{{"channel_id", s.campaignChannelId}};
    case AttributionOutcome::None: return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace

void AttributionAnalytics::PreInitialize(const std::string& appKey) {
  St().preInitialized = !appKey.empty();
  Line l;
  l["type"] = "preinit";
  l["appKeySet"] = !appKey.empty();
  File().Append(std::move(l));
}

void AttributionAnalytics::Initialize(const std::string& appKey, const AttributionConfig& config,
                                      std::function<void(int)> onInit,
                                      std::function<void(int, const AttributionData&)> onAttribution) {
  auto& s = St();
  const int code = appKey.empty() ? kErrorMissingAppKey : 0;
  Line l;
  l["type"] = "init";
  l["code"] = code;
  l["appKeySet"] = !appKey.empty();
  l["logEnabled"] = config.logEnabled;
  l["debugModel"] = config.debugModel;
  l["attWaitingInterval"] = config.attAuthorizationWaitingInterval;
  File().Append(std::move(l));
  // A refused start ends here: onInit gets the error, onAttribution is not called and the
  // initialized flag is left untouched.
  if (code != 0) {
    eng::Log::Warning("[Attribution] initialise refused: no app key configured");
    DeliverAfter(0, [onInit = std::move(onInit), code] {
      // Callers may pass no callback, and calling an empty std::function would throw.
      if (onInit) onInit(code);
    });
    return;
  }
  s.initialized = true;
  DeliverAfter(0, [onInit = std::move(onInit)] {
    if (onInit) onInit(0);
  });
  // Copied so that script edits made during the wait don't change this result.
  const AttributionScript script = s.script;
  DeliverAfter(script.latency, [script, onAttribution = std::move(onAttribution)] {
    auto data = DataFor(script);
    Line a;
    a["type"] = "attribution";
    a["code"] = data ? 0 : kErrorNoAttribution;
    // Set first so that the line carries an empty object when there is no attribution.
    a["data"] = Line::object();
    if (data)
      for (auto& [k, v] : *data) a["data"][k] = v;
    File().Append(std::move(a));
    // Stored before the callback runs, so GetAttribution called from inside it already returns
    // this result.
    St().data = data;
    if (onAttribution) onAttribution(data ? 0 : kErrorNoAttribution, data.value_or(AttributionData{}));
  });
}

bool AttributionAnalytics::isInitialized() { return St().initialized; }
std::optional<AttributionData> AttributionAnalytics::GetAttribution() { return St().data; }

// Needs no prior Initialize; the line is written at once and no callback follows.
void AttributionAnalytics::TrackAdImpression(const AdImpression& i) {
  Line l;
  l["type"] = "ad_impression";
  l["adNetworkPlatform"] = i.adNetworkPlatform;
  l["mediationPlatform"] = i.mediationPlatform;
  l["adNetworkAppId"] = i.adNetworkAppId;
  l["adNetworkAdId"] = i.adNetworkAdId;
  l["adType"] = i.adType;
  l["ecpm"] = i.ecpm;
  l["currency"] = i.currency;
  l["isRenderSuccess"] = i.isRenderSuccess;
  File().Append(std::move(l));
}

AttributionScript& AttributionAnalytics::script() { return St().script; }
std::vector<Line> AttributionAnalytics::ReadBack() { return File().ReadAll(); }

}  // namespace sdk::analytics
