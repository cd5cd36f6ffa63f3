// The stand-in services' script: one JSON document taken whole or refused whole with one
// reason, the services scripted as before.
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

#include "engine/core/engine.h"
#include "sdk/ads/consent.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "sdk/analytics/attribution.h"
#include "sdk/common/service_script.h"
#include "sdk/review/review.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

using namespace sdk;

// A sample of scripted values across every section.
auto Fingerprint() {
  // Copies eight values out of the static scripts, so a later script cannot change a sample
  // already taken. A new section needs a value here before the refusal check below covers it.
  return std::make_tuple(ads::MediationNetwork::networkScript().initLatency,
                         ads::MediationNetwork::script(ads::AdKind::Rewarded).fill,
                         ads::MediationNetwork::script(ads::AdKind::Banner).showDuration,
                         ads::DirectNetwork::script(ads::AdKind::Interstitial).loadLatency,
                         ads::ConsentInformation::script().inConsentRegion,
                         ads::ConsentInformation::script().dismissalsBeforeAnswer,
                         static_cast<int>(analytics::AttributionAnalytics::script().outcome),
                         static_cast<int>(review::ReviewManager::script().launchError));
}

// Sets the same eight values that Fingerprint samples, so a refused document that still overwrote
// one of them shows as a difference.
const nlohmann::json kBaseline = nlohmann::json::parse(R"({
  "mediation": {"init_latency": 0.3, "rewarded": {"fill": false}, "banner": {"show_duration": 4}},
  "direct": {"interstitial": {"load_latency": 1.5}},
  "consent": {"in_region": true, "dismissals": 1},
  "attribution": {"outcome": "campaign"},
  "review": {"launch_fails": true}
})");

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // With exceptions off, malformed bytes give a discarded value instead of a throw.
  const nlohmann::json doc = nlohmann::json::parse(data, data + size, nullptr, false);
  if (doc.is_discarded()) return 0;  // the reader of the file refuses it before any script
  // The scripts are static and outlive a call, so each input begins with a reset and the baseline
  // rather than with what the previous input left.
  eng::Engine::Reset();
  std::string error;
  FUZZ_CHECK(ApplyServiceScript(kBaseline, &error));
  const auto before = Fingerprint();
  // Emptied so that the text checked after a refusal can only come from this document.
  error.clear();
  // An accepted document has no further check: it only has to apply without crashing.
  if (!ApplyServiceScript(doc, &error)) {
    FUZZ_CHECK(!error.empty());
    FUZZ_CHECK(error.find('\n') == std::string::npos);
    FUZZ_CHECK(Fingerprint() == before);
  }
  return 0;
}
