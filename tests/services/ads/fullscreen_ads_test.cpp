// Rewarded videos, interstitials, the loading panel, retries, app-open ads and ad removal.
#include <gmock/gmock.h>

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/device/application.h"
#include "engine/ui/widgets.h"
#include "tests/services/ads/ads_fixture.h"

namespace adstest {
namespace {

using std::chrono::milliseconds;
using std::chrono::minutes;

// --- the rewarded contract ---

struct RewardCase {
  // Used as the suffix of the generated test name, so it must be unique and made of letters and
  // digits.
  const char* name;
  bool mediationFills;
  // Has no effect in rows where the network does not fill, because there is no ad to show.
  ShowOutcome mediationOutcome;
  bool directFills;
  ShowOutcome directOutcome;
  // Expected number of handler calls over the whole run, so a double payment fails as surely as a
  // missing one.
  int paid;
  // A video closed early still counts as an impression; one that fails to show does not.
  int mediationImpressions;
  int directImpressions;
};

class RewardedContractTest : public AdsTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedContractTest, PaysOnceOnlyForAnEarnedRewardMediationFirst) {
  const RewardCase& c = GetParam();
  // The fill settings must precede the warm-up, where both networks make their first rewarded
  // loads.
  MediationNetwork::script(AdKind::Rewarded).fill = c.mediationFills;
  MediationNetwork::script(AdKind::Rewarded).showOutcome = c.mediationOutcome;
  DirectNetwork::script(AdKind::Rewarded).fill = c.directFills;
  DirectNetwork::script(AdKind::Rewarded).showOutcome = c.directOutcome;
  BuildAndWarmUp();

  int paid = 0;
  ads->ShowRewardedWithMediation([&] { ++paid; });
  EXPECT_EQ(paid, 0);  // never inside the call
  // Long enough for a late fallback or a second payment to appear in the counts.
  Seconds(8.0, 0.02f);

  EXPECT_EQ(paid, c.paid);
  EXPECT_EQ(Impressions(AdKind::Rewarded), c.mediationImpressions);
  EXPECT_EQ(DirectImpressions(AdKind::Rewarded), c.directImpressions);
}

// The direct network steps in only when mediation has no ad ready. In "MediationFailsToShow" a
// direct ad is loaded, yet the expected direct impressions are 0: a failed show ends the request
// without payment.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, RewardedContractTest,
    ::testing::Values(
        RewardCase{"MediationEarned", true, ShowOutcome::Completed, true, ShowOutcome::Completed, 1, 1, 0},
        RewardCase{"MediationClosedEarly", true, ShowOutcome::ClosedEarly, true, ShowOutcome::Completed, 0, 1, 0},
        RewardCase{"MediationFailsToShow", true, ShowOutcome::FailToShow, true, ShowOutcome::Completed, 0, 0, 0},
        RewardCase{"DirectEarned", false, ShowOutcome::Completed, true, ShowOutcome::Completed, 1, 0, 1},
        RewardCase{"DirectClosedEarly", false, ShowOutcome::Completed, true, ShowOutcome::ClosedEarly, 0, 0, 1},
        RewardCase{"DirectFailsToShow", false, ShowOutcome::Completed, true, ShowOutcome::FailToShow, 0, 0, 0},
        RewardCase{"NoFillAnywhere", false, ShowOutcome::Completed, false, ShowOutcome::Completed, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsTest, RewardedClosedEarlyThenAskedAgainPaysOnce) {
  MediationNetwork::script(AdKind::Rewarded).showOutcome = ShowOutcome::ClosedEarly;
  BuildAndWarmUp();
  int paid = 0;
  auto handler = [&] { ++paid; };
  ads->ShowRewardedWithMediation(handler);
  Seconds(3.0, 0.02f);
  EXPECT_EQ(paid, 0);

  // The replacement ad is already loaded when this changes, as the next line confirms without a
  // frame in between, so the outcome is read when an ad is shown, not when it loads.
  MediationNetwork::script(AdKind::Rewarded).showOutcome = ShowOutcome::Completed;
  ASSERT_TRUE(MediationNetwork::IsRewardedAdReady(ads->maxID.RewardadUnitId));  // reloaded after the close
  ads->ShowRewardedWithMediation(handler);
  Seconds(3.0, 0.02f);
  EXPECT_EQ(paid, 1);
  // False means no handler is waiting any more; paying used it up.
  EXPECT_FALSE(AdsManager::NotifyReward());
}

TEST_F(AdsTest, EmptyHandlerShowsAVideoThatPaysNothing) {
  BuildAndWarmUp();
  int paid = 0;
  ads->ShowRewardedWithMediation(nullptr);
  Seconds(3.0, 0.02f);
  // The network grants the reward as usual; there is simply no handler to pass it to.
  EXPECT_EQ(MediationNetwork::stats(AdKind::Rewarded).rewardsEarned, 1);

  // The next paying video pays its own handler once, nothing is left over from the first.
  ads->ShowRewardedWithMediation([&] { ++paid; });
  Seconds(3.0, 0.02f);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, RewardedStillShowsWhileAdsAreRemovedOrSwitchedOff) {
  BuildAndWarmUp();
  // Removal and the remote switch are both on at once, and neither may block a video the player
  // asked for.
  AdsManager::BuyRemoveAds();
  remote->SetValue("closeAllAds", true);
  int paid = 0;
  ads->ShowRewardedWithMediation([&] { ++paid; });
  Seconds(3.0, 0.02f);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, FallbackShowsAnInterstitialOnceAndPaysThatOnce) {
  MediationNetwork::script(AdKind::Rewarded).fill = false;
  DirectNetwork::script(AdKind::Rewarded).fill = false;
  BuildAndWarmUp();
  Seconds(10.0, 0.05f);  // past the interstitial cooldown's first 10 s
  ads->CanShowInterstitialAfterRewardedFallBack = true;

  int paid = 0;
  ads->ShowRewardedWithMediation([&] { ++paid; });
  Seconds(3.0, 0.02f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
  // The manager clears the flag when it uses the fallback, so a caller has to set it again for
  // another one.
  EXPECT_FALSE(ads->CanShowInterstitialAfterRewardedFallBack);
  EXPECT_EQ(paid, 1);

  // More than the 10 s cooldown, so the missing second interstitial is due to the cleared flag and
  // not to the cooldown.
  Seconds(11.0, 0.05f);
  ads->ShowRewardedWithMediation([&] { ++paid; });  // the switch was used up
  Seconds(3.0, 0.02f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, RewardedInterstitialPaysAtOnceSinceNoneIsEverLoaded) {
  BuildAndWarmUp();
  int paid = 0;
  // Unlike the rewarded path through mediation, this one pays inside the call; no frame runs
  // before the check.
  ads->ShowAdMobRewardedInterstitial([&] { ++paid; });
  EXPECT_EQ(paid, 1);
  EXPECT_FALSE(ads->admobRewardedInterstitialAd());
  ads->ShowAdMobRewardedInterstitial(nullptr);  // an empty handler is fine
  EXPECT_FALSE(ads->IsAdAvailable());
}

// --- interstitials ---

TEST_F(AdsTest, CooldownAppliesInGameplayOnlyOnScaledTime) {
  eng::SceneManager::Register("Gameplay", -1, [] {});
  eng::SceneManager::Register("MainMenu", -1, [] {});
  BuildAndWarmUp();
  remote->SetValue("closeMaxInterstitialAppopen", true);
  eng::SceneManager::LoadSceneNow("Gameplay");
  // Loading the scene must leave the same facade in place, because the raw pointer is used for the
  // rest of the test.
  ASSERT_EQ(AdsCalling::instance(), calling);

  calling->ShowMaxInterstitial(false);  // inside the first 10 s of scaled time
  EXPECT_EQ(eng::Log::Count("Interstitial Cooldown Active"), 1);
  // The warm-up took 2 s, so the clock is now at about 11 s and the first 10 s are over.
  Seconds(9.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  Frame();
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);

  // Only 4 s have passed since the last interstitial, so this request is refused and logged.
  Seconds(4.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  Frame();
  EXPECT_EQ(eng::Log::Count("Interstitial Cooldown Active"), 2);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);

  // Paused time does not run the cooldown down.
  eng::Time::SetTimeScale(0);
  // Ten real seconds at time scale 0 add nothing, so the cooldown still stands at 4 s and the
  // third refusal follows.
  Seconds(10.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  EXPECT_EQ(eng::Log::Count("Interstitial Cooldown Active"), 3);
  eng::Time::SetTimeScale(1);
  // 4 s before the pause plus 7 s after it make 11 s of scaled time, past the 10 s limit.
  Seconds(7.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  Frame();
  EXPECT_EQ(Impressions(AdKind::Interstitial), 2);

  // Other scenes have no cooldown.
  eng::SceneManager::LoadSceneNow("MainMenu");
  // Both waits are far shorter than 10 s, yet both interstitials show: the total rises from 2 to 4
  // while the log count stays at 3.
  Seconds(3.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  Seconds(3.0, 0.05f);
  calling->ShowMaxInterstitial(false);
  Frame();
  EXPECT_EQ(Impressions(AdKind::Interstitial), 4);
  EXPECT_EQ(eng::Log::Count("Interstitial Cooldown Active"), 3);
}

TEST_F(AdsTest, InterstitialFallsBackToTheDirectNetworkAndAsksForANewOne) {
  MediationNetwork::script(AdKind::Interstitial).fill = false;
  BuildAndWarmUp();
  // Read after the warm-up, whose failed loads have already added requests. The check below asks
  // only for more than this, since automatic retries may add to the count too.
  const int mediationLoads = MediationNetwork::stats(AdKind::Interstitial).loadRequests;
  ads->ShowInterstitialWithMediationWithoutCoolDown();
  Seconds(2.0, 0.02f);
  EXPECT_EQ(DirectImpressions(AdKind::Interstitial), 1);
  EXPECT_GT(MediationNetwork::stats(AdKind::Interstitial).loadRequests, mediationLoads);
  EXPECT_TRUE(ads->admobInterstitial());  // the next one, requested when the first closed
}

TEST_F(AdsTest, AppOpenFollowsEveryNthMediationInterstitial) {
  for (int n : {0, 3}) {
    SCOPED_TRACE(n);
    eng::Engine::Reset();
    // Emptying the store makes the second round a first launch again, which the "_S1" key set
    // below depends on.
    eng::SettingsStore::DeleteAll();
    ads = nullptr;
    BuildAndWarmUp();
    remote->SetValue("maxInterstitialAppopenInterval_S1", int32_t{n});
    std::vector<int> followed;
    for (int i = 1; i <= 6; ++i) {
      // Cleared for each interstitial, so a message from an earlier one cannot be counted again.
      eng::Log::ClearCapture();
      ads->ShowInterstitialWithMediationWithoutCoolDown();
      Seconds(3.0, 0.05f);
      if (eng::Log::Contains("showing admob app open out if")) followed.push_back(i);
    }
    // An interval of 0 puts an app-open after each of the six interstitials; an interval of 3 puts
    // one after the third and the sixth.
    EXPECT_EQ(followed, n == 0 ? std::vector<int>({1, 2, 3, 4, 5, 6}) : std::vector<int>({3, 6}));
    EXPECT_EQ(Impressions(AdKind::Interstitial), 6);
  }
}

// --- load retries ---

class RetryTest : public AdsTest, public ::testing::WithParamInterface<AdKind> {};

TEST_P(RetryTest, BacksOffOnRealTimeWhilePausedAndResetsOnSuccess) {
  const AdKind kind = GetParam();
  MediationNetwork::script(kind).fill = false;
  // With instant failures, the gaps between them measure the retry delay alone.
  MediationNetwork::script(kind).loadLatency = 0;
  std::vector<double> failures;
  auto& events = kind == AdKind::Rewarded ? MediationNetwork::rewarded() : MediationNetwork::interstitial();
  // Added before Build so that the very first failure is recorded too.
  events.onLoadFailed.Add(
      [&](const std::string&, const sdk::ads::MediationErrorInfo&) { failures.push_back(eng::Time::realtimeSinceStartup()); });
  Build();
  eng::Time::SetTimeScale(0);  // a pause, or the loading panel
  // The delays add up to 190 s, and one more second gives some margin. With the first attempt at
  // 0, failures fall at about 0, 2, 6, 14, 30, 62, 126 and 190 s: eight in all, with the delay
  // doubling up to 64 s.
  Seconds(2 + 4 + 8 + 16 + 32 + 64 + 64 + 1, 0.05f);

  ASSERT_EQ(failures.size(), 8u);
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  // Retries fire on frame boundaries, so the tolerance allows for two frames of 0.05 s.
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(failures[i + 1] - failures[i], expected[i], 0.11) << "retry " << i + 1;
  // A reference, not a copy, so the check after the next wait sees the counter's new value.
  const int& attempts = kind == AdKind::Rewarded ? ads->Reward_retryAttempt : ads->retryAttempt;
  EXPECT_EQ(attempts, 8);

  MediationNetwork::script(kind).fill = true;
  // The last failure was about 1 s ago and its retry is due after 64 s, so this wait covers it.
  // The retry succeeds, which resets the counter and adds no failure.
  Seconds(64.5, 0.05f);
  EXPECT_EQ(attempts, 0);
  EXPECT_EQ(failures.size(), 8u);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RetryTest, ::testing::Values(AdKind::Rewarded, AdKind::Interstitial),
                         [](const auto& info) { return std::string(sdk::ads::ToString(info.param)); });

// --- the loading panel ---

TEST_F(AdsTest, LoadingPanelStopsTimeShowsTheAdAndRestoresTheScaleItFound) {
  BuildAndWarmUp();
  // Together with the 2 s warm-up this passes the first 10 s, in which the cooldown would refuse
  // the interstitial.
  Seconds(9.0, 0.05f);
  remote->SetValue("closeMaxInterstitialAppopen", true);
  // An unusual scale on purpose: a panel that simply set the scale back to 1 would fail the check
  // at the end.
  eng::Time::SetTimeScale(0.01f);  // opened during a pause panel
  auto* text = ads->AdStatusText.get();
  ASSERT_TRUE(text && ads->LoadingAdPanel);

  ads->ShowInterstitialWithLoading(true);
  EXPECT_TRUE(ads->LoadingAdPanel->activeSelf());
  EXPECT_EQ(text->text, "Loading AD");
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_TRUE(ads->ShowingMediumRectNow);

  // Checks at 2.4 s and 2.6 s bracket the moment the ad appears. The panel sets the time scale to
  // 0, so its wait and fill bar must run on unscaled time.
  Seconds(2.4, 0.02f);
  EXPECT_EQ(Impressions(AdKind::Interstitial), 0);
  EXPECT_GT(ads->LoadingFill->fillAmount(), 0.9f);
  Seconds(0.2, 0.02f);
  EXPECT_EQ(text->text, "Back To Game");
  EXPECT_EQ(Impressions(AdKind::Interstitial), 1);
  // Showing the ad does not restart the game; time stays stopped through the "Back To Game" second
  // that follows.
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  EXPECT_FALSE(ads->ShowingMediumRectNow);

  Seconds(1.0, 0.02f);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.01f);
  EXPECT_FALSE(ads->LoadingAdPanel->activeSelf());
  EXPECT_FALSE(ads->loadingPanelOpen());
}

TEST_F(AdsTest, SecondPanelRequestWhilePanelIsUpDoesNotFreezeTheGame) {
  // While the first panel waits, and during its "Back To Game" second.
  for (double secondAt : {1.0, 2.8}) {
    SCOPED_TRACE(secondAt);
    eng::Engine::Reset();
    ads = nullptr;
    BuildAndWarmUp();
    Seconds(9.0, 0.05f);
    remote->SetValue("closeMaxInterstitialAppopen", true);
    eng::Time::SetTimeScale(0.5f);

    ads->ShowInterstitialWithLoading(true);
    Seconds(secondAt, 0.02f);
    // The time scale is already 0 at this point. Saving it as the value to restore would leave the
    // game frozen once the panel closes.
    ads->ShowInterstitialWithLoading(true);
    Seconds(6.0, 0.02f);

    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.5f);
    EXPECT_FALSE(ads->LoadingAdPanel->activeSelf());
    // The test leaves open whether the second request shows an ad of its own; it requires only
    // that one was shown.
    EXPECT_GE(Impressions(AdKind::Interstitial), 1);
  }
}

TEST_F(AdsTest, RewardedBehindThePanelPaysWhenTheDirectNetworkFillsWhileMediationRetries) {
  MediationNetwork::script(AdKind::Rewarded).fill = false;
  Build();
  // Must be set before the first frame, or Start would preload a direct rewarded ad and the
  // request would not have to wait for one.
  ads->UsePreLoadRewarded = false;
  Seconds(1.0, 0.02f);
  ASSERT_FALSE(ads->admobRewardedAd());

  int paid = 0;
  ads->ShowRewardedWithLoading([&] { ++paid; }, false);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  // Read while the panel holds time at 0, so any later increase comes from a retry that does not
  // depend on scaled time.
  const int attempts = ads->Reward_retryAttempt;
  // The direct ad loads after 0.5 s, the deferred show runs 1 s later, the video lasts 1 s.
  Seconds(3.0, 0.02f);
  EXPECT_EQ(paid, 1);
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(ads->LoadingAdPanel->activeSelf());
  EXPECT_GT(ads->Reward_retryAttempt, attempts);  // mediation kept retrying at time scale 0
  // Ten more seconds give further mediation retries and any deferred show the chance to pay a
  // second time, which must not happen.
  Seconds(10.0, 0.05f);
  EXPECT_EQ(paid, 1);
}

TEST_F(AdsTest, WithoutAdsNoLoadingPanelOpensForAnInterstitial) {
  BuildAndWarmUp();
  AdsManager::BuyRemoveAds();
  // Removal is checked before the panel opens, so time is not stopped for an ad that will not
  // come.
  ads->ShowInterstitialWithLoading(true);
  EXPECT_FALSE(ads->LoadingAdPanel->activeSelf());
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
}

// --- ad removal ---

TEST_F(AdsTest, RemovalSilencesNonRewardedAdsForThirtyMinutesOfUtc) {
  BuildAndWarmUp();
  AdsManager::BuyRemoveAds();
  // The purchase is at 10:00 by the injected clock, and 30 minutes later is 10:30. The end is
  // stored as UTC text with milliseconds.
  EXPECT_EQ(eng::SettingsStore::GetString(AdsManager::kRemoveAdsEndTimeKey), "2025-03-01T10:30:00.000Z");
  EXPECT_TRUE(eng::Log::Contains("Ads removed until: 2025-03-01T10:30:00.000Z"));

  // One millisecond before the end, ads are still removed.
  utcNow += minutes{29} + std::chrono::seconds{59} + milliseconds{999};
  EXPECT_TRUE(AdsManager::AreAdsRemoved());
  ads->ShowTopBannerWithMediation();
  ads->ShowMediumRect();
  ads->ShowInterstitialWithMediationWithoutCoolDown();
  ads->ShowAppOpenWithMediation();
  Seconds(2.0, 0.02f);
  EXPECT_FALSE(ads->admobBannerView1()->isVisible());
  EXPECT_FALSE(ads->admobBannerView2()->isVisible());
  EXPECT_FALSE(MediationNetwork::bannerState(ads->maxID.bannerAdUnitId).visible);
  EXPECT_FALSE(MediationNetwork::mrecState(ads->maxID.mrecAdUnitId).visible);
  EXPECT_EQ(Impressions(AdKind::Interstitial) + DirectImpressions(AdKind::Interstitial), 0);
  EXPECT_EQ(DirectImpressions(AdKind::AppOpen), 0);

  // The clock now equals the stored end exactly, and ads are back: the end itself lies outside the
  // window.
  utcNow += milliseconds{1};
  EXPECT_FALSE(AdsManager::AreAdsRemoved());
  ads->ShowTopBannerWithMediation();  // banners come back with the next placement call
  EXPECT_TRUE(ads->admobBannerView1()->isVisible());
  EXPECT_TRUE(ads->admobBannerView2()->isVisible());
}

TEST_F(AdsTest, RemovalWindowReadsBackAndRestartsOnASecondPurchase) {
  EXPECT_FALSE(AdsManager::AreAdsRemoved());  // never bought
  AdsManager::BuyRemoveAds();
  utcNow += minutes{20};
  // Bought again at 10:20, so the window ends at 10:50. It restarts from the second purchase and
  // does not add the 10 minutes left over, which would give 11:00.
  AdsManager::BuyRemoveAds();
  utcNow += minutes{29};
  EXPECT_TRUE(AdsManager::AreAdsRemoved());
  utcNow += minutes{1};
  EXPECT_FALSE(AdsManager::AreAdsRemoved());

  for (const char* bad : {"", "01/03/2025 10:30:00", "2025-02-30T10:00:00Z", "2025-03-01T10:30:00"}) {
    eng::SettingsStore::SetString(AdsManager::kRemoveAdsEndTimeKey, bad);
    EXPECT_FALSE(AdsManager::AreAdsRemoved()) << bad;
  }
  // The clock stands at 10:50, so this end is still ahead. The text has no milliseconds, although
  // BuyRemoveAds writes them, and is accepted all the same.
  eng::SettingsStore::SetString(AdsManager::kRemoveAdsEndTimeKey, "2025-03-01T11:00:00Z");
  EXPECT_TRUE(AdsManager::AreAdsRemoved());
}

// --- app-open ads ---

TEST_F(AdsTest, StartAppOpenSkipsPlayersInsideARemovalWindow) {
  for (bool removed : {false, true}) {
    SCOPED_TRACE(removed);
    eng::Engine::Reset();
    eng::SettingsStore::DeleteAll();
    eng::Clock::SetSource([this] { return utcNow; });
    ads = nullptr;
    // Comes after the store is emptied, which would erase the purchase, and before the build, so
    // that the manager starts inside the window.
    if (removed) AdsManager::BuyRemoveAds();
    BuildAndWarmUp();
    Seconds(4.0, 0.05f);  // the gate that the first app-open load closed is open again
    ads->ShowAdMobAppOpenAtStart();
    ads->ShowAdMobAppOpenAtStart();  // once per process
    Seconds(3.0, 0.05f);
    EXPECT_EQ(DirectImpressions(AdKind::AppOpen), removed ? 0 : 1);
    EXPECT_EQ(Impressions(AdKind::AppOpen), 0);
    // Set in both rounds: a start that was skipped because of the removal uses up the one attempt
    // as well.
    EXPECT_TRUE(ads->ShowedAppOpenAtStart);
  }
}

TEST_F(AdsTest, ResumeShowsAnAppOpenOnlyOutsideTheGateAfterAFullScreenAd) {
  BuildAndWarmUp();
  Seconds(4.0, 0.05f);
  // With an interval of 3, the single interstitial below is not followed by an app-open of its
  // own, so an app-open counted later comes from resuming.
  remote->SetValue("maxInterstitialAppopenInterval_S1", int32_t{3});
  ads->ShowInterstitialWithMediationWithoutCoolDown();
  Seconds(2.0, 0.05f);

  eng::Application::SetPaused(true);
  eng::Application::SetPaused(false);  // 2 s after the interstitial: inside the 5 s gate
  Seconds(2.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::AppOpen) + Impressions(AdKind::AppOpen), 0);

  // Now about 6 s after the interstitial, so the 5 s gate has passed before the game is paused
  // again.
  Seconds(2.0, 0.05f);
  eng::Application::SetPaused(true);
  Seconds(1.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::AppOpen), 0);  // going into the pause shows nothing
  // Coming back, not going away, is what triggers the ad, and with the gate open exactly one
  // appears.
  eng::Application::SetPaused(false);
  Seconds(2.0, 0.05f);
  EXPECT_EQ(DirectImpressions(AdKind::AppOpen), 1);
}

}  // namespace
}  // namespace adstest
