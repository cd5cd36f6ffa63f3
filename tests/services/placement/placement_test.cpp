// The placement entry points: which network and path an interstitial request takes, and the
// consecutive-ad switch of the session variant.
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/log.h"
#include "engine/core/settings_store.h"
#include "tests/services/ads/ads_fixture.h"

namespace adstest {
namespace {

// Calls the interstitial entry points and tells from the two impression counters, mediated and
// direct, which network served the request. The organic-user rule needs both the user flag and the
// remote switch, and it applies to the placement interstitial, not to the direct one. The later
// tests cover the consecutive-ad switch, which combines the stored launch count, the session
// tracker and the remote values. That count must be stored before the tracker is created.
TEST_F(AdsTest, OrganicUsersGetNoPlacementInterstitialButStillTheDirectNetworksOne) {
  BuildAndWarmUp();
  ads->IsOrganicUser = true;
  remote->SetValue("closeInterstitial_forOrganicUser", true);

  calling->ShowMaxInterstitial(false);
  calling->ShowMaxInterstitial(true);
  Seconds(5.0, 0.05f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 0);
  EXPECT_EQ(DirectImpressions(AdKind::Interstitial), 0);
  // The refused request with loading must not leave its panel open, since the panel stops the
  // game.
  EXPECT_FALSE(ads->loadingPanelOpen());

  calling->ShowAdmobInterstitial(false);
  Seconds(2.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::Interstitial), 1);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowAdMobInterstitial() called"), 1);

  // Behind the loading panel: the game stops, then the direct network's ad shows.
  calling->ShowAdmobInterstitial(true);
  EXPECT_EQ(eng::Log::Count("[Ads] ShowAdmobInterstitialWithLoading() called"), 1);
  Frame();
  EXPECT_TRUE(ads->loadingPanelOpen());
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  // Long enough for the loading panel and the ad to finish; the counter is cumulative, so 2 means
  // one more, and the time scale is back at 1.
  Seconds(6.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::Interstitial), 2);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 0);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(AdsTest, OrganicSwitchOffLetsOrganicUsersSeeThePlacementInterstitial) {
  BuildAndWarmUp();
  ads->IsOrganicUser = true;
  // The remote switch was not set, so the organic flag alone does not block the ad.
  calling->ShowMaxInterstitial(false);
  Seconds(2.0, 0.05f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
}

TEST_F(AdsTest, DirectInterstitialWithoutAManagerLogsAndShowsNothing) {
  Build();
  calling->adsManager = nullptr;
  calling->ShowAdmobInterstitial(false);
  calling->ShowAdmobInterstitial(true);
  // Both variants check the pointer before using it and log once each.
  EXPECT_EQ(eng::Log::Count("[Ads] adsManager is NULL"), 2);
  Seconds(3.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::Interstitial), 0);
}

struct ConsecutiveCase {
  const char* name;
  bool store;
  bool tracker;
  int launchesBefore;  // GAME_SESSION_COUNT before this launch
  bool expected;
};

class ConsecutiveAdTest : public AdsTest, public ::testing::WithParamInterface<ConsecutiveCase> {};

TEST_P(ConsecutiveAdTest, FollowsTheSessionVariant) {
  const ConsecutiveCase& c = GetParam();
  // Written before the tracker exists, which counts this launch on top: 1 stored means the second
  // session.
  eng::SettingsStore::SetInt("GAME_SESSION_COUNT", c.launchesBefore);
  if (c.store) {
    auto* store = &eng::GameObject::Create("FirebaseData").AddComponent<FirebaseData>();
    // Only the second session asks for the consecutive ad, so each variant reads its own id.
    store->SetValue("police_showConsectiveAd_S1", false);
    // A stored 1 reads the S2 value and gives true; a stored 9 is the tenth session, which falls
    // under S3 and gives false.
    store->SetValue("police_showConsectiveAd_S2", true);
    store->SetValue("police_showConsectiveAd_S3", false);
  }
  if (c.tracker) eng::GameObject::Create("SessionTracker").AddComponent<SessionTracker>();
  EXPECT_EQ(AdsCalling::ShowConsectiveAd(), c.expected);
}

// NoStore and NoTracker use the stored count 1, which gives true when both objects exist, so their
// false comes from the absent object.
INSTANTIATE_TEST_SUITE_P(
    Variants, ConsecutiveAdTest,
    ::testing::Values(ConsecutiveCase{"FirstSession", true, true, 0, false},
                      ConsecutiveCase{"SecondSession", true, true, 1, true},
                      ConsecutiveCase{"ThirdSession", true, true, 2, false},
                      ConsecutiveCase{"TenthSession", true, true, 9, false},
                      ConsecutiveCase{"NoStore", false, true, 1, false},
                      ConsecutiveCase{"NoTracker", true, false, 1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, ConsecutiveAdReadsFalseUntilValuesArrive) {
  eng::SettingsStore::SetInt("GAME_SESSION_COUNT", 1);
  Build();
  EXPECT_FALSE(AdsCalling::ShowConsectiveAd());
  remote->SetValue("police_showConsectiveAd_S2", true);
  // The value is looked up at the call, so one that arrives late takes effect without a rebuild.
  EXPECT_TRUE(AdsCalling::ShowConsectiveAd());
  // A value of the wrong type is no switch.
  remote->SetValue("police_showConsectiveAd_S2", int32_t{1});
  // The integer 1 is not converted to true; a value that is not a bool reads as off.
  EXPECT_FALSE(AdsCalling::ShowConsectiveAd());
}

}  // namespace
}  // namespace adstest
