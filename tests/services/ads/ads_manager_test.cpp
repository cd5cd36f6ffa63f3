// Start-up, consent, banners, medium rectangles and impression revenue of the ad manager.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "sdk/ads/consent.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/event_analytics.h"
#include "services/ads/gdpr_manager.h"
#include "services/ads/mediation_plugin.h"
#include "tests/services/ads/ads_fixture.h"

namespace adstest {
namespace {

using sdk::ads::ConsentInformation;
using sdk::ads::ConsentStatus;
using sdk::ads::DebugGeography;

// --- creation and start-up ---

TEST_F(AdsTest, OneManagerPerProcessKeptAcrossSceneLoads) {
  // The scene builds nothing, so a manager found after loading it must have been carried over from
  // before.
  eng::SceneManager::Register("Next", -1, [] {});
  Build();
  auto second = content::BuildAdsServices(remote);
  // The second pair is destroyed by the next frame. A Ref turns false when its object goes, where
  // the raw pointers from the build would dangle.
  eng::Ref<AdsManager> secondManager(second.adsManager);
  eng::Ref<AdsCalling> secondCalling(second.adsCalling);
  EXPECT_EQ(AdsManager::Instance(), ads);
  EXPECT_EQ(AdsCalling::instance(), calling);
  Frame();
  EXPECT_FALSE(secondManager);
  EXPECT_FALSE(secondCalling);

  eng::SceneManager::LoadSceneNow("Next");
  EXPECT_EQ(AdsManager::Instance(), ads);
  EXPECT_EQ(ads->maxID.RewardadUnitId, ads->Android_Max_ID.RewardadUnitId);
  // Without this check the comparison above would also pass with two empty ids.
  EXPECT_FALSE(ads->maxID.RewardadUnitId.empty());
}

TEST_F(AdsTest, StartUpInitialisesBothNetworksAndPreloads) {
  Build();
  EXPECT_FALSE(ads->admobBannerView1());  // nothing before the first frame
  BuildAndWarmUp();

  EXPECT_TRUE(DirectNetwork::isInitialized());
  EXPECT_TRUE(DirectNetwork::raiseAdEventsOnMainThread());
  EXPECT_TRUE(MediationNetwork::isInitialized());
  // The direct network: two hidden banners, a rewarded (preloaded), an interstitial, an app-open.
  ASSERT_TRUE(ads->admobBannerView1() && ads->admobBannerView2());
  EXPECT_FALSE(ads->admobBannerView1()->isVisible());
  EXPECT_FALSE(ads->admobBannerView2()->isVisible());
  EXPECT_EQ(ads->admobBannerView1()->size(), sdk::ads::AdSize::Banner());
  EXPECT_TRUE(ads->AdmobBanner1Loaded && ads->AdmobBanner2Loaded);
  EXPECT_TRUE(ads->admobRewardedAd());
  EXPECT_TRUE(ads->admobInterstitial());
  EXPECT_TRUE(ads->admobAppOpenAd());
  EXPECT_FALSE(ads->admobMediumRectBannerView());  // made on the first rectangle request
  // The mediation network: banner and rectangle with the placement, full-screen ads ready.
  auto banner = MediationNetwork::bannerState(ads->maxID.bannerAdUnitId);
  EXPECT_TRUE(banner.exists && banner.loaded && !banner.visible);
  EXPECT_EQ(banner.placement, AdsManager::kPlacement);
  EXPECT_EQ(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).placement, AdsManager::kPlacement);
  EXPECT_TRUE(ads->MaxBannerADLoaded && ads->MaxMRecADLoaded);
  EXPECT_TRUE(MediationNetwork::IsInterstitialReady(ads->maxID.InterstitialadUnitId));
  EXPECT_TRUE(MediationNetwork::IsRewardedAdReady(ads->maxID.RewardadUnitId));
}

TEST_F(AdsTest, TestAdSwapsInTheDirectNetworksSampleUnits) {
  Build();
  // Set between Build and the first frame, because Start picks the unit ids and requests the first
  // loads there.
  ads->TestAd = true;
  Seconds(1.0, 0.02f);
  EXPECT_EQ(ads->admobBannerView1()->adUnitId(), AdsManager::kSampleBannerId);
  EXPECT_EQ(ads->admobRewardedAdUnitId, AdsManager::kSampleRewardedId);
  EXPECT_EQ(ads->admobInterstitialAdUnitId, AdsManager::kSampleInterstitialId);
  EXPECT_EQ(ads->admobAppOpenAdUnitId, AdsManager::kSampleAppOpenId);
  // The rectangle has no sample id of its own and shares the banner's.
  EXPECT_EQ(ads->admobMediumRectAdUnitId, AdsManager::kSampleBannerId);
}

TEST_F(AdsTest, WithAdsRemovedAtStartOnlyRewardedIsSetUpOnTheMediationNetwork) {
  // Bought before any manager exists: the call is static and leaves the end time in the settings
  // store, where Start finds it.
  AdsManager::BuyRemoveAds();
  BuildAndWarmUp();
  EXPECT_FALSE(MediationNetwork::bannerState(ads->maxID.bannerAdUnitId).exists);
  EXPECT_FALSE(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).exists);
  // Zero requests shows that the interstitial was not asked for at all, which a mere "not ready"
  // could not tell from a failed load.
  EXPECT_EQ(MediationNetwork::stats(AdKind::Interstitial).loadRequests, 0);
  EXPECT_TRUE(MediationNetwork::IsRewardedAdReady(ads->maxID.RewardadUnitId));
}

TEST_F(AdsTest, BannerSizesByType) {
  EXPECT_EQ(AdsManager::GetAdSizeFromBannerType(AdsManager::BannerType::Simple), sdk::ads::AdSize::Banner());
  EXPECT_TRUE(AdsManager::GetAdSizeFromBannerType(AdsManager::BannerType::FullWidth).fullWidth);
  EXPECT_TRUE(AdsManager::GetAdSizeFromBannerType(AdsManager::BannerType::Native).fullWidth);
}

// --- consent ---

TEST_F(AdsTest, ConsentFormComesBackAfterEachDismissalUntilAnswered) {
  // Two dismissals and then an answer give three form shows and one answer, as checked below.
  ConsentInformation::script().dismissalsBeforeAnswer = 2;
  BuildAndWarmUp();
  Seconds(2.0, 0.02f);

  const auto& params = ConsentInformation::stats().lastParameters;
  EXPECT_EQ(params.consentDebugSettings.debugGeography, DebugGeography::EEA);
  EXPECT_EQ(params.consentDebugSettings.testDeviceHashedIds, std::vector<std::string>{""});
  EXPECT_FALSE(params.tagForUnderAgeOfConsent);
  EXPECT_EQ(ConsentInformation::stats().formShows, 3);
  EXPECT_EQ(ConsentInformation::stats().answers, 1);
  EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);
  EXPECT_TRUE(ads->consentForm());
}

TEST_F(AdsTest, ConsentErrorsAreLoggedAndAdsStartRegardless) {
  // An error in the update step ends the consent flow before a form is loaded, but the networks
  // are still set up and the rewarded ad becomes ready.
  ConsentInformation::script().updateError = sdk::ads::FormError{7, "consent service unreachable"};
  BuildAndWarmUp();
  EXPECT_TRUE(eng::Log::Contains("consent service unreachable"));
  EXPECT_TRUE(eng::Log::Contains("consent service unreachable 7"));
  EXPECT_EQ(ConsentInformation::stats().formLoads, 0);
  EXPECT_TRUE(MediationNetwork::IsRewardedAdReady(ads->maxID.RewardadUnitId));
}

TEST_F(AdsTest, StandaloneConsentManagerRunsTheSameFlowWithoutTestDevices) {
  ConsentInformation::script().dismissalsBeforeAnswer = 1;
  // No ad manager is built here; the component goes through update, form and repeat by itself. One
  // dismissal plus the answer makes two shows.
  auto& gdpr = eng::GameObject::Create("GDPR").AddComponent<GDPR_Manager>();
  Seconds(2.0, 0.02f);
  EXPECT_TRUE(ConsentInformation::stats().lastParameters.consentDebugSettings.testDeviceHashedIds.empty());
  EXPECT_EQ(ConsentInformation::stats().formShows, 2);
  EXPECT_TRUE(gdpr.consentForm());
}

TEST_F(AdsTest, MediationWithoutUserConsentAsksItsPluginForTheDialog) {
  // The round with consent comes first, so the dialog request of the other round cannot be
  // mistaken for one of its own.
  for (bool consent : {true, false}) {
    SCOPED_TRACE(consent);
    eng::Engine::Reset();
    // The reset invalidates the old manager, and BuildAndWarmUp builds a new one only when this
    // pointer is null.
    ads = nullptr;
    MediationNetwork::networkScript().hasUserConsent = consent;
    BuildAndWarmUp();
    // The emptiness test must come first, since front() on an empty list is undefined. The dialog
    // has to be the first call the plugin receives.
    const bool asked = !MediationPluginClass::calls().empty() &&
                       MediationPluginClass::calls().front() == MediationPluginClass::kShowConsentDialog;
    EXPECT_EQ(asked, !consent);
  }
}

// --- banners and rectangles ---

struct TopBannerCase {
  // Becomes the suffix of the generated test name, so it must be unique and made of letters and
  // digits.
  const char* name;
  // Written to the remote store's banner priority key; true prefers the mediation network.
  bool maxPriority;
  // Whether mediation banner loads succeed, and so whether a banner is ready when the top banner
  // is asked for.
  bool maxBannerFills;
  bool directBannersFill;
  // Expected state of both direct views, which are shown and hidden as a pair here.
  bool directVisible;
  bool maxVisible;
  // Whether the call itself must send exactly one more mediation banner request.
  bool maxRecreated;
};

class TopBannerTest : public AdsTest, public ::testing::WithParamInterface<TopBannerCase> {};

TEST_P(TopBannerTest, ShowsThePreferredNetwork) {
  const TopBannerCase& c = GetParam();
  // Both scripts must be in place before the warm-up, because the first banner loads happen there.
  MediationNetwork::script(AdKind::Banner).fill = c.maxBannerFills;
  DirectNetwork::script(AdKind::Banner).fill = c.directBannersFill;
  BuildAndWarmUp();
  // Possible only after the build, which creates the remote store; the manager reads the priority
  // when a banner is asked for.
  remote->SetValue("IsMaxBannerPriorty", c.maxPriority);
  // Raised by hand so that finding it false afterwards proves the call cleared it.
  ads->ShowingMediumRectNow = true;
  // Taken after the warm-up, so that only requests made by the call under test are counted.
  const int maxLoads = MediationNetwork::stats(AdKind::Banner).loadRequests;

  ads->ShowTopBannerWithMediation();
  EXPECT_FALSE(ads->ShowingMediumRectNow);
  EXPECT_EQ(ads->admobBannerView1()->isVisible(), c.directVisible);
  EXPECT_EQ(ads->admobBannerView2()->isVisible(), c.directVisible);
  EXPECT_EQ(MediationNetwork::bannerState(ads->maxID.bannerAdUnitId).visible, c.maxVisible);
  EXPECT_EQ(MediationNetwork::stats(AdKind::Banner).loadRequests - maxLoads, c.maxRecreated ? 1 : 0);
  EXPECT_TRUE(ads->HideMediumRectAtAllCost);
}

INSTANTIATE_TEST_SUITE_P(
    Priorities, TopBannerTest,
    ::testing::Values(
        // Direct first: its two views show even when they failed to load.
        TopBannerCase{"DirectPreferredFailedViewsStillShow", false, true, false, true, false, false},
        TopBannerCase{"MediationPreferredAndLoaded", true, true, true, false, true, false},
        // Mediation first but not loaded: the direct pair shows and a new mediation banner is asked for.
        TopBannerCase{"MediationPreferredNotLoaded", true, false, true, true, false, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, MediumRectShowsWithOneCompanionBanner) {
  BuildAndWarmUp();
  remote->SetValue("IsMaxBannerPriorty", false);
  // Affects later loads only. The rectangle loaded in the warm-up is still there, so the next two
  // lines hide it and clear the loaded flag to steer the manager to the direct network.
  MediationNetwork::script(AdKind::MRec).fill = false;  // the direct rectangle is used
  ads->HideMaxMRec();
  ads->MaxMRecADLoaded = false;

  ads->ShowMediumRect();
  ads->ShowMediumRect();  // still loading: no second creation
  EXPECT_EQ(DirectNetwork::stats(AdKind::MRec).loadRequests, 1);
  Seconds(1.0, 0.02f);
  ASSERT_TRUE(ads->admobMediumRectBannerView());
  EXPECT_EQ(ads->admobMediumRectBannerView()->size(), sdk::ads::AdSize::MediumRectangle());
  EXPECT_TRUE(ads->admobMediumRectBannerView()->isVisible());
  EXPECT_TRUE(ads->isMediumRectCreated);
  EXPECT_TRUE(ads->ShowingMediumRectNow);
  // Banner 1 makes way for the rectangle while banner 2 stays as its companion.
  EXPECT_FALSE(ads->admobBannerView1()->isVisible());
  EXPECT_TRUE(ads->admobBannerView2()->isVisible());

  // Asking for the top banner hides the rectangle but keeps the view. The later request reuses it,
  // which is why the load count at the end is still one.
  ads->ShowTopBannerWithMediation();
  EXPECT_FALSE(ads->admobMediumRectBannerView()->isVisible());
  ads->ShowMediumRect();  // shown again, banner 1 hidden again
  EXPECT_TRUE(ads->admobMediumRectBannerView()->isVisible());
  EXPECT_FALSE(ads->admobBannerView1()->isVisible());
  EXPECT_EQ(DirectNetwork::stats(AdKind::MRec).loadRequests, 1);
}

TEST_F(AdsTest, TopBannerAskedWhileTheRectangleLoadsHidesItOnArrival) {
  BuildAndWarmUp();
  MediationNetwork::script(AdKind::MRec).fill = false;
  ads->HideMaxMRec();
  ads->MaxMRecADLoaded = false;

  ads->ShowMediumRect();
  // One frame lets the request get under way without finishing, so the banner call below lands in
  // the middle of the load.
  Frame();
  ads->ShowTopBannerWithMediation();
  Seconds(1.0, 0.02f);
  // The late rectangle is still created and kept, only hidden. Cancelling the load would fail
  // here.
  ASSERT_TRUE(ads->isMediumRectCreated);
  EXPECT_FALSE(ads->admobMediumRectBannerView()->isVisible());
  // No priority is set in this test; with the remote store's starting value the direct pair is the
  // one shown.
  EXPECT_TRUE(ads->admobBannerView1()->isVisible());
  EXPECT_TRUE(ads->admobBannerView2()->isVisible());
}

TEST_F(AdsTest, MediationRectangleIsPreferredWhenLoaded) {
  BuildAndWarmUp();
  ads->ShowMediumRect();
  EXPECT_TRUE(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).visible);
  // No direct view is created when the mediation rectangle can be shown.
  EXPECT_FALSE(ads->admobMediumRectBannerView());
  ads->HideAllBanners();
  EXPECT_FALSE(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).visible);
  EXPECT_FALSE(ads->admobBannerView2()->isVisible());
}

TEST_F(AdsTest, RemoteSwitchSilencesBanners) {
  BuildAndWarmUp();
  // Set after the ads have loaded, so the switch is shown to act when a placement is asked for,
  // not only at load time.
  remote->SetValue("closeAllAds", true);
  ads->ShowTopBannerWithMediation();
  ads->ShowMediumRect();
  EXPECT_FALSE(ads->admobBannerView1()->isVisible());
  EXPECT_FALSE(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).visible);
  EXPECT_FALSE(ads->admobMediumRectBannerView());
}

TEST_F(AdsTest, PlacementFacadeAsksTheManagerAndKnowsTheCadence) {
  // Runs before Build on purpose: without a remote store the interval falls back to the built-in
  // default.
  EXPECT_EQ(AdsCalling::CheckRemoteCofig(), AdsCalling::kDefaultAppOpenInterval);  // no store
  BuildAndWarmUp();
  remote->SetValue("maxInterstitialAppopenInterval_S1", int32_t{5});
  EXPECT_EQ(AdsCalling::CheckRemoteCofig(), 5);  // first launch: "_S1"

  calling->ShowMediumBanner();
  EXPECT_TRUE(ads->ShowingMediumRectNow);
  calling->ShowTopBannerWithMeditation();
  EXPECT_FALSE(ads->ShowingMediumRectNow);

  // With the reference cleared the facade logs a message and returns instead of dereferencing it.
  calling->adsManager = nullptr;
  calling->ShowMaxInterstitial(false);
  EXPECT_TRUE(eng::Log::Contains("adsManager is NULL"));
}

TEST_F(AdsTest, OrganicUsersGetNoInterstitialWhileTheSwitchIsOn) {
  BuildAndWarmUp();
  remote->SetValue("closeMaxInterstitialAppopen", true);
  ads->IsOrganicUser = true;
  remote->SetValue("closeInterstitial_forOrganicUser", true);
  // Both values of the argument are tried, so neither path may reach an ad or leave the loading
  // panel open.
  calling->ShowMaxInterstitial(false);
  calling->ShowMaxInterstitial(true);
  Frame();
  EXPECT_EQ(Impressions(AdKind::Interstitial), 0);
  EXPECT_FALSE(ads->loadingPanelOpen());

  // Only the switch changes and the user stays organic, so it takes both conditions together to
  // hold the interstitial back.
  remote->SetValue("closeInterstitial_forOrganicUser", false);
  calling->ShowMaxInterstitial(false);  // outside "Gameplay": no cooldown
  Frame();
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
}

// --- impression revenue ---

TEST_F(AdsTest, MediationImpressionsReportToAnalyticsAndAttribution) {
  // The two reports scale this amount differently: analytics gets half, 0.002, while attribution
  // gets it per thousand impressions, 0.004 * 1000 = 4.0.
  MediationNetwork::script(AdKind::Interstitial).revenue = 0.004;
  BuildAndWarmUp();
  remote->SetValue("closeMaxInterstitialAppopen", true);
  ads->ShowInterstitialWithMediationWithoutCoolDown();
  Frame();

  using sdk::analytics::AttributionAnalytics;
  using sdk::analytics::EventAnalytics;
  EXPECT_THAT(EventAnalytics::EventNames(), ::testing::ElementsAre("impressionCall", "ad_impression"));
  // Index 1 is "ad_impression", the second of the two events whose order was just checked.
  const auto params = EventAnalytics::ReadBack().at(1)["params"];
  // Collected in iteration order to pin the order of the keys as well as their names. The expected
  // order is not alphabetical, so the events must be read back into JSON that keeps insertion
  // order.
  std::vector<std::string> keys;
  for (auto& [k, v] : params.items()) keys.push_back(k);
  EXPECT_THAT(keys, ::testing::ElementsAre("ad_platform", "ad_source", "ad_unit_name", "ad_format", "value", "currency"));
  EXPECT_EQ(params["ad_platform"], "AppLovin");
  EXPECT_EQ(params["ad_source"], MediationNetwork::networkScript().networkName);
  EXPECT_EQ(params["ad_unit_name"], ads->maxID.InterstitialadUnitId);
  EXPECT_EQ(params["ad_format"], "INTER");
  EXPECT_DOUBLE_EQ(params["value"].get<double>(), 0.002);
  EXPECT_EQ(params["currency"], "USD");

  const auto lines = AttributionAnalytics::ReadBack();
  // An assertion rather than an expectation, because the lines below index the first entry.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["adNetworkPlatform"], MediationNetwork::networkScript().networkName);
  EXPECT_EQ(lines[0]["mediationPlatform"], "MAX");
  EXPECT_EQ(lines[0]["adNetworkAdId"], ads->maxID.InterstitialadUnitId);
  EXPECT_EQ(lines[0]["adType"], 3);
  EXPECT_DOUBLE_EQ(lines[0]["ecpm"].get<double>(), 4.0);
  EXPECT_EQ(ads->InterstitialImpCount, 1);
}

TEST_F(AdsTest, DirectBannerImpressionsReportToAttributionOnly) {
  BuildAndWarmUp();
  // Stops the test if the flag is off from the start, since the report below is expected for the
  // on state.
  ASSERT_TRUE(ads->ShowBannerDataSolar);
  ads->ShowAdmobBanner1();
  Frame();
  using sdk::analytics::AttributionAnalytics;
  const auto lines = AttributionAnalytics::ReadBack();
  // Two banner views are loaded but only one is shown, so one line means that impressions are
  // reported on showing, not on loading.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]["adNetworkPlatform"], "AdMob");
  EXPECT_EQ(lines[0]["mediationPlatform"], "Google");
  EXPECT_EQ(lines[0]["adNetworkAdId"], ads->admobBannerAdUnitId1);
  EXPECT_EQ(lines[0]["adType"], 5);
  EXPECT_DOUBLE_EQ(lines[0]["ecpm"].get<double>(), 2.0);  // 2000 micros / 1000
  EXPECT_EQ(ads->BannerImpCount, 1);
  // Impressions from the mediation network log analytics events; a direct banner's impression logs
  // none.
  EXPECT_TRUE(sdk::analytics::EventAnalytics::EventNames().empty());
}

}  // namespace
}  // namespace adstest
