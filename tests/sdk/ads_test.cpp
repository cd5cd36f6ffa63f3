/*
 * Runs the mediation layer, the direct network and the consent flow through scripted outcomes and
 * checks what each reports. Mediation events are static and feed one ordered string log, so a
 * single vector comparison checks both which events came and in what order. Direct network ads
 * carry their own events, so those tests attach handlers to the loaded object. Answers arrive once
 * the test moves time on, so the usual pattern is to script, call, advance with Frame or Seconds,
 * then compare. Scripts and counters are static too, which is why counts add up over the rounds of
 * a loop.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/time.h"
#include "sdk/ads/consent.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"
#include "tests/support/engine_test.h"

namespace {

using namespace sdk::ads;
using MN = MediationNetwork;

// Collects the events of all three mediation formats in one log. The handlers capture this and sit
// in static events, so they must not outlive the fixture; Engine::Reset is what empties those
// events.
class MediationTest : public patrol::test::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // All formats get the same handlers, so an entry does not say which format sent it. Only the
    // load entries carry the unit id.
    for (auto* ev : {&MN::interstitial(), &MN::rewarded(), &MN::banner()}) {
      ev->onLoaded.Add([this](const std::string& u, const MediationAdInfo&) { log.push_back("loaded:" + u); });
      ev->onLoadFailed.Add([this](const std::string& u, const MediationErrorInfo& e) {
        log.push_back("loadFailed:" + u + ":" + std::to_string(e.code));
      });
      ev->onDisplayed.Add([this](const std::string&, const MediationAdInfo&) { log.push_back("displayed"); });
      ev->onDisplayFailed.Add([this](const std::string&, const MediationErrorInfo& e, const MediationAdInfo&) {
        log.push_back("displayFailed:" + std::to_string(e.code));
      });
      ev->onHidden.Add([this](const std::string&, const MediationAdInfo&) { log.push_back("hidden"); });
      // The whole info is kept beside the log entry, so a test can check amount, format and
      // placement apart from the order of events.
      ev->onRevenuePaid.Add([this](const std::string&, const MediationAdInfo& i) {
        log.push_back("paid");
        revenue.push_back(i);
      });
      ev->onReceivedReward.Add([this](const std::string&, const MediationReward& r, const MediationAdInfo&) {
        log.push_back("reward:" + r.label + ":" + std::to_string(r.amount));
      });
    }
  }
  // Starts the SDK and waits for its answer. The handler is added before the call so the answer
  // cannot be missed. A failed ASSERT ends only this helper, and the calling test carries on.
  void Init() {
    bool done = false;
    MN::onSdkInitialized().Add([&](const MediationSdkConfiguration& c) { done = c.isSuccessfullyInitialized; });
    MN::InitializeSdk();
    EXPECT_FALSE(done);
    Seconds(0.3);
    ASSERT_TRUE(done);
    ASSERT_TRUE(MN::isInitialized());
  }
  std::vector<std::string> log;
  std::vector<MediationAdInfo> revenue;
};

TEST_F(MediationTest, LoadsNeedInitialisationAndFillOnRealTimeDuringPause) {
  MN::LoadInterstitial("inter");
  EXPECT_TRUE(log.empty());  // never inside the call
  // The refusal is queued and delivered by the next frame, so one Frame is enough here, while a
  // real load needs part of a second.
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"loadFailed:inter:" + std::to_string(MN::kErrorNotInitialized)}));
  log.clear();

  Init();
  eng::Time::SetTimeScale(0);  // a paused game still loads ads
  MN::LoadInterstitial("inter");
  // The fill must land between 0.4 and 0.6 seconds. With the time scale at 0 a load timed on game
  // time would never finish, so the second check would fail.
  Seconds(0.4);
  EXPECT_FALSE(MN::IsInterstitialReady("inter"));
  Seconds(0.2);
  EXPECT_TRUE(MN::IsInterstitialReady("inter"));
  EXPECT_EQ(log, (std::vector<std::string>{"loaded:inter"}));
  // The load refused before initialisation counts as a request as well, which gives 2 requests for
  // 1 fill.
  EXPECT_EQ(MN::stats(AdKind::Interstitial).loadRequests, 2);
  EXPECT_EQ(MN::stats(AdKind::Interstitial).loadsFilled, 1);
}

TEST_F(MediationTest, InterstitialShowsPaysInDollarsAndCloses) {
  Init();
  MN::script(AdKind::Interstitial).revenue = 0.0125;
  MN::LoadInterstitial("inter");
  Seconds(0.6);
  // Drops the "loaded:inter" entry, so the comparisons below see show events only.
  log.clear();
  MN::ShowInterstitial("inter", "placement");
  MN::ShowInterstitial("inter", "placement");  // the ad is in use: this one fails
  // The first show takes the ad at once, before any of its events has been delivered.
  EXPECT_FALSE(MN::IsInterstitialReady("inter"));
  Frame();
  // One frame delivers the answers to both calls in call order: the first show's two events, then
  // the second show's failure.
  EXPECT_EQ(log, (std::vector<std::string>{"displayed", "paid", "displayFailed:" + std::to_string(MN::kErrorAdNotReady)}));
  ASSERT_EQ(revenue.size(), 1u);
  EXPECT_DOUBLE_EQ(revenue[0].revenue, 0.0125);
  EXPECT_EQ(revenue[0].adFormat, "INTER");
  EXPECT_EQ(revenue[0].placement, "placement");
  // The ad closes by itself within this time. "hidden" was not among the events of the first
  // frame.
  Seconds(1.1);
  EXPECT_EQ(log.back(), "hidden");
  // The 2 show requests split into 1 impression and 1 failure, and only the impression leads to a
  // close.
  const AdStats& s = MN::stats(AdKind::Interstitial);
  EXPECT_EQ(s.showRequests, 2);
  EXPECT_EQ(s.impressions, 1);
  EXPECT_EQ(s.showFailures, 1);
  EXPECT_EQ(s.closes, 1);
}

TEST_F(MediationTest, NoFillReportsTheScriptedError) {
  Init();
  MN::script(AdKind::Rewarded).fill = false;
  MN::LoadRewardedAd("rw");
  MN::LoadRewardedAd("rw");  // joins the load in flight
  Seconds(0.6);
  // Two calls give one entry because the second shares the first one's answer. The test sets only
  // fill, so 204 is the code reported when no other is chosen.
  EXPECT_EQ(log, (std::vector<std::string>{"loadFailed:rw:204"}));
  EXPECT_FALSE(MN::IsRewardedAdReady("rw"));
  // A unit that failed must accept a new load; the failure is not remembered against it.
  MN::script(AdKind::Rewarded).fill = true;
  MN::LoadRewardedAd("rw");
  Seconds(0.6);
  EXPECT_TRUE(MN::IsRewardedAdReady("rw"));
  EXPECT_EQ(MN::stats(AdKind::Rewarded).loadsFailed, 1);
  EXPECT_EQ(MN::stats(AdKind::Rewarded).loadsFilled, 1);
}

TEST_F(MediationTest, RewardedOutcomes) {
  Init();
  // Each case lists every event expected after the load. Revenue belongs to the impression, so an
  // ad closed early still logs "paid" but no reward, and one that fails to show logs neither.
  struct Case {
    ShowOutcome outcome;
    std::vector<std::string> events;
  } cases[] = {
      {ShowOutcome::Completed, {"displayed", "paid", "reward:coins:1", "hidden"}},
      {ShowOutcome::ClosedEarly, {"displayed", "paid", "hidden"}},
      {ShowOutcome::FailToShow, {"displayFailed:" + std::to_string(MN::kErrorDisplayFailed)}},
  };
  // The same unit is used in each round, so every outcome, a failed display included, must leave
  // it free to load again.
  for (auto& c : cases) {
    MN::script(AdKind::Rewarded).showOutcome = c.outcome;
    MN::LoadRewardedAd("rw");
    Seconds(0.6);
    log.clear();
    MN::ShowRewardedAd("rw");
    Seconds(1.2);
    EXPECT_EQ(log, c.events);
  }
  // The counter covers all three rounds, and only the completed one earns a reward.
  EXPECT_EQ(MN::stats(AdKind::Rewarded).rewardsEarned, 1);
}

TEST_F(MediationTest, BannerReportsOneImpressionPerLoadWhileVisible) {
  Init();
  // Creating the banner also starts its load: no load call follows, yet "loaded:ban" arrives.
  MN::CreateBanner("ban", MediationBannerPosition::TopCenter);
  Seconds(0.6);
  EXPECT_EQ(log, (std::vector<std::string>{"loaded:ban"}));
  EXPECT_TRUE(MN::bannerState("ban").loaded);
  EXPECT_FALSE(MN::bannerState("ban").visible);  // created hidden
  MN::ShowBanner("ban");
  Frame();
  // Hiding and showing the same loaded ad again must not count a second impression, so the total
  // stays at 1 after two visible frames.
  MN::HideBanner("ban");
  MN::ShowBanner("ban");
  Frame();
  EXPECT_EQ(MN::stats(AdKind::Banner).impressions, 1);
  MN::UpdateBannerPosition("ban", MediationBannerPosition::BottomCenter);
  EXPECT_EQ(MN::bannerState("ban").position, MediationBannerPosition::BottomCenter);
  MN::DestroyBanner("ban");
  // Asking for the state of a destroyed banner is allowed and reports that it does not exist.
  EXPECT_FALSE(MN::bannerState("ban").exists);
}

TEST_F(MediationTest, ResetClearsScriptsCountersAndHandlers) {
  Init();
  MN::script(AdKind::Interstitial).fill = false;
  // Leaves a load in flight and a counter at 1, so the reset has something of each kind to clear.
  MN::LoadInterstitial("inter");
  eng::Engine::Reset();
  EXPECT_TRUE(MN::script(AdKind::Interstitial).fill);
  EXPECT_EQ(MN::stats(AdKind::Interstitial).loadRequests, 0);
  EXPECT_FALSE(MN::isInitialized());
  EXPECT_TRUE(MN::interstitial().onLoaded.empty());
}

class DirectNetworkTest : public patrol::test::EngineTest {};

TEST_F(DirectNetworkTest, InterstitialLoadsShowsOnceAndPaysInMicros) {
  std::shared_ptr<InterstitialAd> ad;
  // The callback hands over either an ad or an error. The test keeps the shared pointer because
  // handlers and Show need the object later.
  InterstitialAd::Load("unit", AdRequest{}, [&](std::shared_ptr<InterstitialAd> a, std::optional<LoadAdError> e) {
    EXPECT_FALSE(e);
    ad = a;
  });
  Seconds(0.6);
  ASSERT_TRUE(ad);
  EXPECT_TRUE(ad->CanShowAd());
  std::vector<std::string> log;
  AdValue paid;
  ad->onAdFullScreenContentOpened.Add([&] { log.push_back("opened"); });
  ad->onAdImpressionRecorded.Add([&] { log.push_back("impression"); });
  ad->onAdPaid.Add([&](const AdValue& v) {
    log.push_back("paid");
    paid = v;
  });
  ad->onAdFullScreenContentClosed.Add([&] { log.push_back("closed"); });
  ad->onAdFullScreenContentFailed.Add([&](const AdError& e) { log.push_back("failed:" + std::to_string(e.code)); });
  ad->Show();
  // The object is spent as soon as Show is called, not when the ad closes.
  EXPECT_FALSE(ad->CanShowAd());
  Seconds(1.1);
  // Showing the same object again fails even after it has closed; another impression needs a new
  // load.
  ad->Show();
  Frame();
  EXPECT_EQ(log, (std::vector<std::string>{"opened", "impression", "paid", "closed",
                                           "failed:" + std::to_string(DirectNetwork::kErrorAdAlreadyUsed)}));
  // This network pays in whole millionths, 0.002 * 1,000,000 = 2000, while the mediation layer
  // reports dollars as a floating value.
  EXPECT_EQ(paid.valueMicros, 2000);  // 0.002 dollars
  EXPECT_EQ(paid.currencyCode, "USD");
  EXPECT_EQ(paid.precision, AdValue::Precision::Estimated);
  EXPECT_EQ(DirectNetwork::stats(AdKind::Interstitial).impressions, 1);
  // The refused second show counts as a request but not as an impression.
  EXPECT_EQ(DirectNetwork::stats(AdKind::Interstitial).showRequests, 2);
}

TEST_F(DirectNetworkTest, RewardedPaysOnlyWhenWatched) {
  for (ShowOutcome outcome : {ShowOutcome::Completed, ShowOutcome::ClosedEarly}) {
    DirectNetwork::script(AdKind::Rewarded).showOutcome = outcome;
    DirectNetwork::script(AdKind::Rewarded).rewardAmount = 50;
    std::shared_ptr<RewardedAd> ad;
    RewardedAd::Load("rw", AdRequest{}, [&](std::shared_ptr<RewardedAd> a, std::optional<LoadAdError>) { ad = a; });
    Seconds(0.6);
    ASSERT_TRUE(ad);
    std::vector<std::string> log;
    ad->onAdFullScreenContentClosed.Add([&] { log.push_back("closed"); });
    // The cast keeps the text at "50"; a floating amount would print as "50.000000". The reward
    // must be logged before "closed".
    ad->Show([&](const Reward& r) { log.push_back(r.type + ":" + std::to_string(static_cast<int>(r.amount))); });
    Seconds(1.1);
    if (outcome == ShowOutcome::Completed)
      EXPECT_EQ(log, (std::vector<std::string>{"coins:50", "closed"}));
    else
      EXPECT_EQ(log, (std::vector<std::string>{"closed"}));
  }
  // Counted over both rounds: 1 for the watched ad, 0 for the one closed early.
  EXPECT_EQ(DirectNetwork::stats(AdKind::Rewarded).rewardsEarned, 1);
}

TEST_F(DirectNetworkTest, FailedLoads) {
  DirectNetwork::script(AdKind::AppOpen).fill = false;
  std::optional<LoadAdError> noFill, invalid;
  bool gotAd = false;
  AppOpenAd::Load("ao", AdRequest{}, [&](std::shared_ptr<AppOpenAd> a, std::optional<LoadAdError> e) {
    // The flag gathers both callbacks, so one check proves that neither failed load handed out an
    // ad.
    gotAd |= a != nullptr;
    noFill = e;
  });
  InterstitialAd::Load("", AdRequest{}, [&](std::shared_ptr<InterstitialAd> a, std::optional<LoadAdError> e) {
    gotAd |= a != nullptr;
    invalid = e;
  });
  Seconds(0.6);
  EXPECT_FALSE(gotAd);
  ASSERT_TRUE(noFill && invalid);
  EXPECT_EQ(noFill->code, DirectNetwork::kErrorNoFill);
  EXPECT_EQ(invalid->code, DirectNetwork::kErrorInvalidRequest);
  // Failures are counted per kind, so the refused interstitial does not appear here.
  EXPECT_EQ(DirectNetwork::stats(AdKind::AppOpen).loadsFailed, 1);
}

TEST_F(DirectNetworkTest, BannerViewLoadsShowsAndPays) {
  auto view = BannerView::Create("ban", AdSize::Banner(), AdPosition::TopLeft);
  int loaded = 0, paid = 0, failed = 0;
  view->onBannerAdLoaded.Add([&] { ++loaded; });
  view->onBannerAdLoadFailed.Add([&](const LoadAdError&) { ++failed; });
  view->onAdPaid.Add([&](const AdValue&) { ++paid; });
  view->LoadAd(AdRequest{});
  // Hidden while the load is still running: the load must finish anyway, but the impression waits
  // until the view is visible.
  view->Hide();
  Seconds(0.6);
  EXPECT_EQ(loaded, 1);
  EXPECT_EQ(paid, 0);  // hidden: no impression yet
  view->Show();
  Frame();
  EXPECT_EQ(paid, 1);
  view->SetPosition(AdPosition::TopRight);
  EXPECT_EQ(view->position(), AdPosition::TopRight);

  auto rect = BannerView::Create("rect", AdSize::MediumRectangle(), AdPosition::BottomLeft);
  // The kind follows from the size, so this view obeys the MRec script and the fill switched off
  // below does not touch the first banner.
  EXPECT_EQ(rect->kind(), AdKind::MRec);
  DirectNetwork::script(AdKind::MRec).fill = false;
  int rectFailed = 0;
  rect->onBannerAdLoadFailed.Add([&](const LoadAdError&) { ++rectFailed; });
  rect->LoadAd(AdRequest{});
  rect->Destroy();  // destroyed before the answer: nothing arrives
  Seconds(0.6);
  // With fill off the load would have ended in this callback, so 0 shows that Destroy cancelled
  // the answer.
  EXPECT_EQ(rectFailed, 0);
  EXPECT_EQ(failed, 0);
}

class ConsentTest : public patrol::test::EngineTest {
 protected:
  // Requests a consent update for the given region and returns its error, empty on success. The
  // outer optional tells whether the callback ran, the inner one whether it carried an error. A
  // missing answer also returns empty, but the EXPECT has then already failed the test.
  std::optional<FormError> UpdateWith(DebugGeography geo) {
    ConsentRequestParameters p;
    p.consentDebugSettings.debugGeography = geo;
    p.consentDebugSettings.testDeviceHashedIds = {""};
    std::optional<std::optional<FormError>> got;
    ConsentInformation::Update(p, [&](std::optional<FormError> e) { got = e; });
    EXPECT_FALSE(got);
    Seconds(0.3);
    EXPECT_TRUE(got);
    return got.value_or(std::nullopt);
  }
  // Returns null when the load fails or does not answer in time, so callers must check before
  // using the form.
  std::shared_ptr<ConsentForm> LoadForm() {
    std::shared_ptr<ConsentForm> form;
    ConsentForm::Load([&](std::shared_ptr<ConsentForm> f, std::optional<FormError>) { form = f; });
    Seconds(0.3);
    return form;
  }
};

TEST_F(ConsentTest, RequiredInTheEeaUntilTheFormIsAnswered) {
  // With one dismissal scripted, the first form closes without an answer and the second one gives
  // it.
  ConsentInformation::script().dismissalsBeforeAnswer = 1;
  EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Unknown);
  EXPECT_FALSE(UpdateWith(DebugGeography::EEA));
  EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Required);
  EXPECT_FALSE(ConsentInformation::CanRequestAds());
  ASSERT_TRUE(ConsentInformation::IsConsentFormAvailable());

  int dismissed = 0;
  // Round 0 leaves dismissed at 1 and the status Required; round 1 leaves 2 and Obtained. Each
  // round loads a fresh form because a shown one is spent.
  for (int round = 0; round < 2; ++round) {
    auto form = LoadForm();
    ASSERT_TRUE(form);
    form->Show([&](std::optional<FormError> e) {
      EXPECT_FALSE(e);
      ++dismissed;
    });
    Seconds(0.3);
    EXPECT_EQ(dismissed, round + 1);
    EXPECT_EQ(ConsentInformation::consentStatus(), round == 0 ? ConsentStatus::Required : ConsentStatus::Obtained);
    // A form shows once.
    std::optional<FormError> again;
    form->Show([&](std::optional<FormError> e) { again = e; });
    Seconds(0.3);
    EXPECT_TRUE(again);
  }
  EXPECT_TRUE(ConsentInformation::CanRequestAds());
  // A further update for the same region must not bring the status back to Required.
  EXPECT_FALSE(UpdateWith(DebugGeography::EEA));
  EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::Obtained);  // the answer is kept
}

TEST_F(ConsentTest, OutsideTheEeaAndErrors) {
  EXPECT_FALSE(UpdateWith(DebugGeography::NotEEA));
  EXPECT_EQ(ConsentInformation::consentStatus(), ConsentStatus::NotRequired);
  EXPECT_TRUE(ConsentInformation::CanRequestAds());
  EXPECT_FALSE(ConsentInformation::IsConsentFormAvailable());
  std::optional<FormError> loadErr;
  // No form is available in this region, so the load must answer with an error instead of staying
  // silent.
  ConsentForm::Load([&](std::shared_ptr<ConsentForm>, std::optional<FormError> e) { loadErr = e; });
  Seconds(0.3);
  EXPECT_TRUE(loadErr);

  ConsentInformation::script().updateError = FormError{2, "network error"};
  auto err = UpdateWith(DebugGeography::EEA);
  ASSERT_TRUE(err);
  EXPECT_EQ(err->errorCode, 2);
  EXPECT_EQ(err->message, "network error");
  // The failed update is counted and its parameters are recorded like those of a successful one.
  EXPECT_EQ(ConsentInformation::stats().updates, 2);
  EXPECT_EQ(ConsentInformation::stats().lastParameters.consentDebugSettings.debugGeography, DebugGeography::EEA);
}

}  // namespace
