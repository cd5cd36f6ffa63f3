/*
 * Runs JSON documents through ApplyServiceScript and reads the result back from the static scripts
 * of the ad networks, consent, attribution and review services. The first test follows one valid
 * document into those scripts; the second checks that a refused document returns false, gives a
 * reason and leaves the mediation script as it was. The scripts are shared static state, so both
 * tests count on starting from default values, such as a rewarded fill of true.
 */
#include <gtest/gtest.h>

#include "sdk/ads/consent.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "sdk/analytics/attribution.h"
#include "sdk/common/service_script.h"
#include "sdk/review/review.h"
#include "tests/support/engine_test.h"

namespace {

using namespace sdk;
using nlohmann::json;

class ServiceScriptTest : public patrol::test::EngineTest {};

TEST_F(ServiceScriptTest, AppliesAWholeDocument) {
  std::string error;
  ASSERT_TRUE(ApplyServiceScript(json::parse(R"({
    "mediation": {"init_latency": 0, "rewarded": {"fill": false, "show": "closed_early"}},
    "direct": {"interstitial": {"load_latency": 2.5, "revenue": 0.01}},
    "consent": {"in_region": true, "dismissals": 2, "update_error": "offline"},
    "attribution": {"outcome": "campaign"},
    "review": {"launch_fails": true}
  })"), &error)) << error;
  EXPECT_EQ(ads::MediationNetwork::networkScript().initLatency, 0);
  EXPECT_FALSE(ads::MediationNetwork::script(ads::AdKind::Rewarded).fill);
  EXPECT_EQ(ads::MediationNetwork::script(ads::AdKind::Rewarded).showOutcome, ads::ShowOutcome::ClosedEarly);
  // The document names no mediation interstitial, so this kind keeps its default fill; a rewarded
  // setting written to the wrong kind would show here.
  EXPECT_TRUE(ads::MediationNetwork::script(ads::AdKind::Interstitial).fill);
  EXPECT_DOUBLE_EQ(ads::DirectNetwork::script(ads::AdKind::Interstitial).loadLatency, 2.5);
  EXPECT_DOUBLE_EQ(ads::DirectNetwork::script(ads::AdKind::Interstitial).revenue, 0.01);
  EXPECT_TRUE(ads::ConsentInformation::script().inConsentRegion);
  EXPECT_EQ(ads::ConsentInformation::script().dismissalsBeforeAnswer, 2);
  ASSERT_TRUE(ads::ConsentInformation::script().updateError);
  EXPECT_EQ(ads::ConsentInformation::script().updateError->message, "offline");
  EXPECT_EQ(analytics::AttributionAnalytics::script().outcome, analytics::AttributionOutcome::Campaign);
  EXPECT_EQ(review::ReviewManager::script().launchError, review::ReviewErrorCode::ErrorLaunchingFlow);
}

TEST_F(ServiceScriptTest, RefusesBadDocumentsWithoutApplyingAnything) {
  // All but the first document carry a valid rewarded fill of false beside the fault, so applying
  // part of one before refusing it would change the fill tested below.
  const char* bad[] = {
      R"([1, 2])",
      R"({"mediation": {"rewarded": {"fill": false}}, "ads": {}})",
      R"({"mediation": {"rewarded": {"fill": false}}, "direct": {"interstitial": {"fill": "no"}}})",
      R"({"mediation": {"rewarded": {"fill": false, "show": "maybe"}}})",
      R"({"mediation": {"rewarded": {"fill": false}}, "attribution": {"outcome": 3}})",
      // Out of range: negative times and amounts, counts past a 32-bit int.
      R"({"mediation": {"rewarded": {"fill": false}}, "review": {"latency": -0.5}})",
      R"({"mediation": {"rewarded": {"fill": false, "load_latency": -1}}})",
      R"({"mediation": {"rewarded": {"fill": false, "reward_amount": 3000000000}}})",
      R"({"mediation": {"rewarded": {"fill": false, "reward_amount": -2}}})",
      R"({"mediation": {"rewarded": {"fill": false}}, "consent": {"dismissals": 18446744073709551615}})",
  };
  for (const char* doc : bad) {
    // Declared inside the loop so that a message left by an earlier document cannot satisfy the
    // check for a reason.
    std::string error;
    EXPECT_FALSE(ApplyServiceScript(json::parse(doc), &error)) << doc;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(ads::MediationNetwork::script(ads::AdKind::Rewarded).fill) << doc;
  }
  std::string error;
  EXPECT_FALSE(ApplyServiceScript(json::parse(R"({"review": {"latency": -0.5}})"), &error));
  EXPECT_EQ(error, "review.latency must be a number from 0");
  // Both values sit on the edge of their range and are accepted: 2147483647 is the largest 32-bit
  // int, and a latency of zero is allowed.
  EXPECT_TRUE(ApplyServiceScript(json::parse(R"({"consent": {"dismissals": 2147483647, "latency": 0}})"), &error));
}

}  // namespace
