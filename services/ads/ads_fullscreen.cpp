// The full-screen half of the ad manager: rewarded videos, interstitials, the loading panel,
// app-open ads and their gate, and load retries.
#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/ads/editor_logger.h"

using namespace sdk::ads;

namespace {

// Seconds before the next mediation load after `failures` consecutive failures: 2, 4, 8, 16,
// 32, then 64 for every later one.
float RetryDelay(int failures) { return std::ldexp(1.0f, std::min(6, std::max(failures, 0))); }

// An error object with code 0 does not count as a failure, so callers must test for a missing ad
// separately.
bool DirectLoadFailed(const std::optional<LoadAdError>& error) { return error && error->code != 0; }

}  // namespace

// Waits in real time, so the action still runs while the loading panel holds the time scale at 0.
eng::Routine AdsManager::AfterRealtime(float seconds, std::function<void()> action) {
  co_await eng::WaitRealtime(seconds);
  action();
}

// Real time on purpose: a load that fails behind the loading panel, at time scale 0, must
// still be retried.
eng::Routine AdsManager::RetryLoad(float seconds, bool rewarded) {
  co_await eng::WaitRealtime(seconds);
  if (rewarded) {
    LoadMaxRewardedAd();
  } else {
    LoadMaxInterstitial();
  }
}

// --- mediation rewarded ---

void AdsManager::InitializeRewardedAds() {
  // Listeners are added once. A repeated call only starts another load; a second set of listeners
  // would count each failure twice and start two retries for it.
  if (!rewardedSetUp_) {
    rewardedSetUp_ = true;
    auto& ev = MediationNetwork::rewarded();
    Listen(ev.onLoaded, [this](const std::string&, const MediationAdInfo&) { Reward_retryAttempt = 0; });
    Listen(ev.onLoadFailed, [this](const std::string&, const MediationErrorInfo&) {
      // Counted before the delay is worked out: the first failure waits 2 seconds, the third 8. A
      // successful load sets the count to 0, so the next failure starts again at 2.
      ++Reward_retryAttempt;
      StartRoutine(RetryLoad(RetryDelay(Reward_retryAttempt), true));
    });
    Listen(ev.onHidden, [this](const std::string&, const MediationAdInfo&) { LoadMaxRewardedAd(); });
    Listen(ev.onDisplayFailed,
           [this](const std::string&, const MediationErrorInfo&, const MediationAdInfo&) { LoadMaxRewardedAd(); });
    Listen(ev.onReceivedReward, [](const std::string&, const MediationReward&, const MediationAdInfo&) {
      // Taken out before the call: a handler may ask for the next video at once.
      RewardCallback pay = std::move(NotifyReward());
      // A moved-from callback is not guaranteed to be empty. Clearing the slot makes sure a
      // repeated reward event finds nothing to pay.
      NotifyReward() = nullptr;
      if (pay) pay();
    });
    ListenRevenue(ev, AdKind::Rewarded);
  }
  LoadMaxRewardedAd();
}

void AdsManager::LoadMaxRewardedAd() { MediationNetwork::LoadRewardedAd(maxID.RewardadUnitId); }

// --- the rewarded contract ---

void AdsManager::ShowRewardedWithMediation(RewardCallback onReward) {
  const std::string& unit = maxID.RewardadUnitId;
  auto& direct = *admobRewardedAd_;
  if (MediationNetwork::IsRewardedAdReady(unit)) {
    AdShowing = true;
    NotifyReward() = std::move(onReward);
    // The network's integration shows once without and once with the placement; the second
    // call on an ad already showing is refused by the network.
    MediationNetwork::ShowRewardedAd(unit);
    MediationNetwork::ShowRewardedAd(unit, kPlacement);
  } else if (direct && direct->CanShowAd()) {
    direct->Show([onReward = std::move(onReward)](const Reward&) {
      if (onReward) onReward();
    });
    AdToCall = nullptr;
  } else if (CanShowInterstitialAfterRewardedFallBack) {
    // Once per time the caller allows it, an interstitial stands in for the video and the
    // reward is paid anyway, so a player without fill is not left empty-handed.
    if (onReward) onReward();
    // Using up the permission here means the next request must grant it again. The reward does not
    // depend on the interstitial, which the cooldown or ad removal may still hold back.
    CanShowInterstitialAfterRewardedFallBack = false;
    NotifyReward() = nullptr;
    ShowInterstitialWithMediation();
  } else {
    eng::Log::Info("[Ads] No rewarded video ready");
  }
  CanShowAppOpenAfterDelay();
}

void AdsManager::ShowRewardedWithLoading(RewardCallback onReward, bool CanShowInterstitialOnFallBack) {
  // Only notes what to show and whom to pay; ShowDeferredAd reads these fields once the panel's
  // wait is over.
  AdToCall = std::move(onReward);
  AdTypeToCall = ADType::Rewarded;
  CanShowInterstitialAfterRewardedFallBack = CanShowInterstitialOnFallBack;
  if (MediationNetwork::IsRewardedAdReady(maxID.RewardadUnitId)) {
    LoadingScreenBeforeAd(3.0f);
    return;
  }
  LoadMaxRewardedAd();
  // Without preloading, the direct video is requested only now, so the panel may stay up to 10
  // seconds. A video that loads sooner cuts this short: loaded after 4 seconds, it is shown at
  // about 5.
  if (!UsePreLoadRewarded) {
    RequestAdMobRewarded();
    LoadingScreenBeforeAd(10.0f);
  } else {
    LoadingScreenBeforeAd(3.0f);
  }
}

void AdsManager::ShowRewardedWithLoading(RewardCallback onReward, bool CanShowInterstitialOnFallBack,
                                         float TimeScale) {
  ShowRewardedWithLoading(std::move(onReward), CanShowInterstitialOnFallBack);
  // Must follow the call above, which opens the panel and saves the time scale it found. Set
  // earlier, the caller's value would be overwritten by that save.
  CurrentTimeScale = TimeScale;
}

void AdsManager::ShowRewardedADMobWithLoading(RewardCallback onReward) {
  AdToCall = std::move(onReward);
  // This type makes ShowDeferredAd use the direct network alone, with no mediation video and no
  // interstitial in its place.
  AdTypeToCall = ADType::AdmobRewarded;
  if (UsePreLoadRewarded) {
    LoadingScreenBeforeAd(3.0f);
  } else {
    RequestAdMobRewarded();
    LoadingScreenBeforeAd(10.0f);
  }
}

void AdsManager::ShowAdMobRewardedInterstitial(RewardCallback onReward) {
  // Nothing loads a rewarded interstitial, so this pays at once; one that had been loaded
  // would pay on its earned reward.
  if (auto& ad = *admobRewardedInterstitialAd_; ad && ad->CanShowAd()) {
    ad->Show([onReward = std::move(onReward)](const Reward&) {
      if (onReward) onReward();
    });
    return;
  }
  if (onReward) onReward();
}

void AdsManager::WatchReward() { ShowRewardedWithMediation([] {}); }
void AdsManager::ShowRewardedExample() { ShowRewardedWithLoading([] {}, false); }
void AdsManager::ShowRewardedInterstitialExample() { ShowAdMobRewardedInterstitial([] {}); }
void AdsManager::ShowAdMobRewardedWithLoadingExample() { ShowRewardedADMobWithLoading([] {}); }

void AdsManager::OverRideTimeScale(float TimeScale) { (void)TimeScale; }

bool AdsManager::IsAdAvailable() const { return admobAppOpenAd() && eng::Clock::UtcNow() < _expireTime; }

void AdsManager::RequestAdMobRewarded() {
  RewardedAd::Load(admobRewardedAdUnitId, AdRequest{},
                   [self = eng::Ref<AdsManager>(this)](std::shared_ptr<RewardedAd> ad, std::optional<LoadAdError> error) {
                     // The answer comes later than the request, so every callback here tests its
                     // reference to the manager before using it.
                     if (!self) return;
                     if (DirectLoadFailed(error) || !ad) {
                       EditorLogger::LogError(fmt::format("AdMob rewarded ad failed to load: {} (Code: {})",
                                                          error ? error->message : "no ad", error ? error->code : 0));
                       return;
                     }
                     *self->admobRewardedAd_ = ad;
                     // Only a panel still waiting for its ad is cut short. A video that arrives
                     // after the panel's time is up just stays in the slot for a later request.
                     if (!self->UsePreLoadRewarded && self->AdYetToDisplayed)
                       self->StartRoutine(self->AfterRealtime(1.0f, [self] {
                         if (self) self->ShowDeferredAd();
                       }));
                     RewardedAd* raw = ad.get();
                     // The handler holds a plain pointer because a shared one, stored in the ad's
                     // own event, would keep the ad alive through itself.
                     ad->onAdFullScreenContentClosed.Add([self, raw] {
                       if (!self) return;
                       raw->Destroy();
                       // The slot may hold a newer ad by now, and that one must stay. Destroy
                       // comes first because this reset can release the last owner.
                       if (self->admobRewardedAd_->get() == raw) self->admobRewardedAd_->reset();
                       // With preloading the next video is fetched as soon as this one closes;
                       // without it, the next request for a video does the loading.
                       if (self->UsePreLoadRewarded) self->RequestAdMobRewarded();
                     });
                   });
}

// --- interstitials ---

void AdsManager::InitializeInterstitialAds() {
  if (!interstitialSetUp_) {
    interstitialSetUp_ = true;
    auto& ev = MediationNetwork::interstitial();
    Listen(ev.onLoaded, [this](const std::string&, const MediationAdInfo&) { retryAttempt = 0; });
    Listen(ev.onLoadFailed, [this](const std::string&, const MediationErrorInfo&) {
      ++retryAttempt;
      StartRoutine(RetryLoad(RetryDelay(retryAttempt), false));
    });
    Listen(ev.onHidden, [this](const std::string&, const MediationAdInfo&) { LoadMaxInterstitial(); });
    Listen(ev.onDisplayFailed,
           [this](const std::string&, const MediationErrorInfo&, const MediationAdInfo&) { LoadMaxInterstitial(); });
    ListenRevenue(ev, AdKind::Interstitial);
  }
  LoadMaxInterstitial();
}

void AdsManager::LoadMaxInterstitial() { MediationNetwork::LoadInterstitial(maxID.InterstitialadUnitId); }

void AdsManager::ShowInterstitialWithMediation() {
  // A call inside the cooldown is dropped whole: no load, no direct ad and no change to the
  // app-open gate. Interstitials behind the loading panel also come through here, so a panel can
  // end without an ad.
  if (eng::Time::time() - lastInterstitialTime < INTERSTITIAL_COOLDOWN) {
    eng::Log::Info("Interstitial Cooldown Active");
    return;
  }
  ShowInterstitialWithMediationWithoutCoolDown();
}

void AdsManager::ShowInterstitialWithMediationWithoutCoolDown() {
  if (AreAdsRemoved() || CloseAllAds()) return;
  const std::string& unit = maxID.InterstitialadUnitId;
  if (MediationNetwork::IsInterstitialReady(unit)) {
    AdShowing = true;
    eng::Log::Info("shpowing max interstitial");
    MediationNetwork::ShowInterstitial(unit);
    MediationNetwork::ShowInterstitial(unit, kPlacement);
    if (!CloseMaxInterstitialAppopen()) {
      ++appopenInterval;
      // Read again for each interstitial, so a changed session variant or remote value takes
      // effect at the next one.
      interval = AdsCalling::CheckRemoteCofig();
      // Zero is tested first because a remainder by zero is undefined. With an interval of 3, an
      // app-open ad follows when the count reaches 3, 6, 9 and so on.
      if (interval == 0 || appopenInterval % interval == 0) {
        // Calls the implementation directly, since the gate closed at the end of this method is
        // still shut one second later and would refuse the ad.
        StartRoutine(AfterRealtime(1.0f, [this] { ShowAdMobAppOpenImplementation(); }));
      }
    }
  } else {
    // Loads the mediation ad for a later call while the direct network fills in for this one.
    LoadMaxInterstitial();
    ShowAdMobInterstitial();
  }
  // Stamped on both branches, so a call that fell back to the direct network starts the cooldown
  // as well.
  lastInterstitialTime = static_cast<float>(eng::Time::time());
  CanShowAppOpenAfterDelay();
}

// Mediation only: an ad that is not ready is loaded but not replaced by the direct network's. It
// neither checks nor starts the cooldown, and it does not count toward the app-open interval.
void AdsManager::ShowOnlyMaxInterstitial() {
  if (AreAdsRemoved() || CloseAllAds()) return;
  const std::string& unit = maxID.InterstitialadUnitId;
  if (MediationNetwork::IsInterstitialReady(unit)) {
    AdShowing = true;
    eng::Log::Info("shpowing max interstitial");
    MediationNetwork::ShowInterstitial(unit);
    MediationNetwork::ShowInterstitial(unit, kPlacement);
  } else {
    eng::Log::Info("MAX Interstitial not ready. Loading...");
    LoadMaxInterstitial();
  }
}

void AdsManager::ShowAdMobInterstitial() {
  if (AreAdsRemoved() || CloseAllAds()) return;
  auto& ad = *admobInterstitial_;
  if (ad && ad->CanShowAd()) {
    ad->Show();
  } else {
    // The requested ad is kept for a later call; unlike a rewarded video behind the panel, it is
    // not shown on arrival.
    RequestAdMobInterstitial();
  }
  CanShowAppOpenAfterDelay();
}

void AdsManager::RequestAdMobInterstitial() {
  InterstitialAd::Load(
      admobInterstitialAdUnitId, AdRequest{},
      [self = eng::Ref<AdsManager>(this)](std::shared_ptr<InterstitialAd> ad, std::optional<LoadAdError> error) {
        if (!self) return;
        if (DirectLoadFailed(error) || !ad) {
          EditorLogger::LogError(fmt::format("AdMob interstitial failed to load: {} (Code: {})",
                                             error ? error->message : "no ad", error ? error->code : 0));
          return;
        }
        *self->admobInterstitial_ = ad;
        InterstitialAd* raw = ad.get();
        ad->onAdFullScreenContentClosed.Add([self, raw] {
          if (!self) return;
          raw->Destroy();
          if (self->admobInterstitial_->get() == raw) self->admobInterstitial_->reset();
          // Keeps one interstitial in stock, whether or not rewarded videos are preloaded.
          self->RequestAdMobInterstitial();
        });
        if (self->FetchFallBackInterstitialAdData) {
          // The unit id is taken while the ad is at hand, so the revenue handler needs no pointer
          // to the ad.
          ad->onAdPaid.Add([self, unit = raw->adUnitId()](const AdValue& v) {
            if (self) self->ReportDirectRevenue(unit, v);
          });
        }
      });
}

void AdsManager::ShowInterstitialWithLoading(bool /*IsResetTimeScale*/) {
  // A player without ads gets no loading panel either.
  if (AreAdsRemoved() || CloseAllAds()) return;
  AdTypeToCall = ADType::Interstitial;
  LoadingScreenBeforeAd(2.5f);
}

void AdsManager::ShowAdmobInterstitialWithLoading(bool /*isResetTimeScale*/) {
  if (AreAdsRemoved() || CloseAllAds()) return;
  AdTypeToCall = ADType::AdmobInterstitial;
  LoadingScreenBeforeAd(2.5f);
}

// --- the loading panel ---

void AdsManager::LoadingScreenBeforeAd(float delay) {
  // A second request while the panel is up keeps the time scale and rectangle state that the
  // first one found; saving them again would save the panel's own time scale 0.
  if (!panelOpen_) {
    CurrentTimeScale = eng::Time::timeScale();
    AllowedToShowMediumRectAfterADPanel = ShowingMediumRectNow;
  }
  panelOpen_ = true;
  // Numbers each request, so routines started for an earlier one can tell that they have been
  // overtaken.
  ++panelGeneration_;
  eng::Time::SetTimeScale(0);
  ShowMediumRect();
  if (LoadingAdPanel) LoadingAdPanel->SetActive(true);
  if (AdStatusText) AdStatusText->SetText("Loading AD");
  // Marks one ad as owed. The panel's timer and an early direct load both end in ShowDeferredAd,
  // and the first to arrive takes the mark.
  AdYetToDisplayed = true;
  StartRoutine(DeferredShowAfter(delay));
}

eng::Routine AdsManager::DeferredShowAfter(float delay) {
  // Measured in real time because the panel has stopped game time. With a delay of 2.5 seconds,
  // the bar stands at 0.4 after one second.
  const double start = eng::Time::realtimeSinceStartup();
  const uint64_t generation = panelGeneration_;
  if (LoadingFill) LoadingFill->SetFillAmount(0);
  while (eng::Time::realtimeSinceStartup() - start < delay) {
    // Only the newest request moves the bar; otherwise two running routines would pull it back and
    // forth.
    if (LoadingFill && generation == panelGeneration_)
      LoadingFill->SetFillAmount(static_cast<float>((eng::Time::realtimeSinceStartup() - start) / delay));
    co_await eng::NextFrame();
  }
  ShowDeferredAd();
}

eng::Routine AdsManager::RestoreAfterPanel(uint64_t generation) {
  // panelOpen_ stays true during this second, so a request arriving now does not save the panel's
  // time scale 0 as the one to return to.
  co_await eng::WaitRealtime(1.0f);
  if (generation != panelGeneration_) co_return;  // a newer panel restores time itself
  eng::Time::SetTimeScale(CurrentTimeScale);
  if (LoadingAdPanel) LoadingAdPanel->SetActive(false);
  panelOpen_ = false;
}

void AdsManager::ShowDeferredAd() {
  // When an early load has already shown the ad, the timer still runs out and calls this again,
  // and the cleared mark stops a second show.
  if (!AdYetToDisplayed) return;
  AdYetToDisplayed = false;

  if (AdStatusText) AdStatusText->SetText("Back To Game");
  if (LoadingFill) LoadingFill->SetFillAmount(1);
  ShowTopBannerWithMediation();
  // Passes the present generation, so a panel opened within the next second invalidates this
  // restore.
  StartRoutine(RestoreAfterPanel(panelGeneration_));

  if (!AllowedToShowMediumRectAfterADPanel) ShowTopBannerWithMediation();

  // The fields hold the latest request, so one made while the panel is up replaces the ad chosen
  // before it.
  switch (AdTypeToCall) {
    case ADType::Interstitial: ShowInterstitialWithMediation(); break;
    case ADType::Rewarded: ShowRewardedWithMediation(AdToCall); break;
    case ADType::RewardedInterstitial: ShowAdMobRewardedInterstitial(AdToCall); break;
    case ADType::AdmobInterstitial: ShowAdMobInterstitial(); break;
    case ADType::AdmobRewarded: {
      // The direct network's rewarded video only.
      auto& direct = *admobRewardedAd_;
      if (direct && direct->CanShowAd()) {
        direct->Show([onReward = AdToCall](const Reward&) {
          if (onReward) onReward();
        });
      }
      // The ad holds its own copy of the callback, so emptying the slot does not cancel a reward
      // still to be earned.
      AdToCall = nullptr;
      break;
    }
    default: break;
  }
  CanShowAppOpenAfterDelay();
}

// --- the app-open gate ---

void AdsManager::CanShowAppOpenAfterDelay() {
  // A call while the gate is shut does not extend the wait: shut at second 0 and called again at
  // second 3, it still opens at second 5.
  if (!AllowedToShowAppOpenAd) return;
  AllowedToShowAppOpenAd = false;
  // Counts the timers still running. If the gate is opened by hand and shut again before its first
  // timer ends, two are pending, and the callers that test the count stay blocked until both have
  // finished.
  ++AppOpenCalls;
  StartRoutine(ReopenAppOpenGate());
}

eng::Routine AdsManager::ReopenAppOpenGate() {
  co_await eng::WaitRealtime(5.0f);
  AllowedToShowAppOpenAd = true;
  --AppOpenCalls;
}

// Sets the flag but leaves the timers alone. Opening by hand during a wait does not yet let an
// app-open ad through, and a gate shut by hand with no timer running stays shut until it is opened
// by hand.
void AdsManager::CanShowAppOpenManually(bool Status) { AllowedToShowAppOpenAd = Status; }
void AdsManager::StopShowingAppOpenAtInApp() { CanShowAppOpenAfterDelay(); }
void AdsManager::ForceStopAppOpen() { CanShowAppOpenAfterDelay(); }

// --- app-open ads ---

void AdsManager::OnApplicationPause(bool paused) {
  // Coming back to the foreground is the cue for an app-open ad. A full-screen ad can cause such a
  // return itself, and the closed gate then refuses it.
  if (!paused) ShowAppOpenWithMediation();
}

void AdsManager::ShowAppOpenWithMediation() {
  if (AreAdsRemoved() || CloseAllAds() || !AllowedToShowAppOpenAd || AppOpenCalls != 0) return;
  if (MediationNetwork::IsAppOpenAdReady(maxID.AppOpenAdUnitId) && !UseOnlyADMobAppOpen) {
    ShowMaxAppOpen();
    return;
  }
  // The preference for the direct network lasts for one pass; the next return to the app tries
  // mediation first again.
  UseOnlyADMobAppOpen = false;
  if (AllowedToShowAppOpenAd && AppOpenCalls == 0) ShowAdMobAppOpenImplementation();
}

void AdsManager::ShowMaxAppOpen() {
  if (!AllowedToShowAppOpenAd || AppOpenCalls != 0) return;
  // Shut before the show call, so whatever that call sets off already finds the gate closed.
  CanShowAppOpenAfterDelay();
  MediationNetwork::ShowAppOpenAd(maxID.AppOpenAdUnitId);
}

void AdsManager::LoadMaxAppOpen() { MediationNetwork::LoadAppOpenAd(maxID.AppOpenAdUnitId); }

// Does not consult the gate or ad removal itself; those decisions belong to the caller.
void AdsManager::ShowAdMobAppOpenImplementation() {
  eng::Log::Info("showing admob app open out if");
  auto& ad = *admobAppOpenAd_;
  if (ad && ad->CanShowAd()) {
    eng::Log::Info("showing admob app open in if");
    HideBannersForAppOpen();
    ad->Show();
    CanShowAppOpenAfterDelay();
  } else {
    // Requests an ad for a later call, and nothing is shown when it arrives.
    RequestAdMobAppOpen();
    eng::Log::Info("AppOpen Ad not ready yet.");
  }
}

void AdsManager::ShowAdMobAppOpen() {
  if (AllowedToShowAppOpenAd && AppOpenCalls == 0) ShowAdMobAppOpenImplementation();
}

void AdsManager::ShowAdMobAppOpenAtStart() {
  // Leaving here because all ads are closed does not use up the one start, so a later call can
  // still make it.
  if (CloseAllAds() || ShowedAppOpenAtStart) return;
  ShowedAppOpenAtStart = true;
  // A player inside a paid removal window gets no app-open ad at start either.
  if (!AreAdsRemoved() && AppOpenCalls == 0 && AllowedToShowAppOpenAd) ShowAdMobAppOpenImplementation();
  InitilializedAppOpenAD();
  LoadMaxAppOpen();
}

void AdsManager::InitilializedAppOpenAD() {
  if (!appOpenSetUp_) {
    appOpenSetUp_ = true;
    auto& ev = MediationNetwork::appOpen();
    Listen(ev.onHidden, [this](const std::string&, const MediationAdInfo&) {
      ShowTopBannerWithMediation();
      LoadMaxAppOpen();
    });
    // An ad may stay open longer than the five seconds begun at its display. Hidden after 12
    // seconds, it would find the gate open again, so closing shuts it anew for the return to the
    // app.
    Listen(ev.onHidden, [this](const std::string&, const MediationAdInfo&) {
      ShowTopBannerWithMediation();
      CanShowAppOpenAfterDelay();
    });
    Listen(ev.onDisplayed, [this](const std::string&, const MediationAdInfo&) {
      HideBannersForAppOpen();
      CanShowAppOpenAfterDelay();
    });
    ListenRevenue(ev, AdKind::AppOpen);
  }
  ShowMaxAppOpenIfReady();
}

void AdsManager::ShowMaxAppOpenIfReady() {
  if (CloseAllAds() || AreAdsRemoved()) return;
  if (!MediationNetwork::IsAppOpenAdReady(maxID.AppOpenAdUnitId)) {
    LoadMaxAppOpen();
    return;
  }
  // The hidden listeners registered above bring the banner back once the ad closes.
  HideMaxBanner();
  MediationNetwork::ShowAppOpenAd(maxID.AppOpenAdUnitId);
}

void AdsManager::RequestAdMobAppOpen() {
  AppOpenAd::Load(
      admobAppOpenAdUnitId, AdRequest{},
      [self = eng::Ref<AdsManager>(this)](std::shared_ptr<AppOpenAd> ad, std::optional<LoadAdError> error) {
        if (!self) return;
        if (DirectLoadFailed(error)) {
          EditorLogger::LogError(
              fmt::format("AdMob App Open Ad Failed to Load: {0} (Code: {1})", error->message, error->code));
          return;
        }
        if (!ad) return;
        // A finished load shuts the gate too, so the gated paths do not show the new ad for the
        // next five seconds if the gate was open.
        self->CanShowAppOpenAfterDelay();
        *self->admobAppOpenAd_ = ad;
        AppOpenAd* raw = ad.get();
        ad->onAdFullScreenContentClosed.Add([self, raw] {
          if (!self) return;
          // Clears the slot before the next request, but only while it still holds this ad and not
          // a newer one.
          if (self->admobAppOpenAd_->get() == raw) self->admobAppOpenAd_->reset();
          self->RequestAdMobAppOpen();
          self->RestoreBannersAfterAppOpen();
          self->CanShowAppOpenAfterDelay();
        });
        ad->onAdFullScreenContentFailed.Add([](const AdError& e) {
          EditorLogger::LogError(fmt::format("AdMob App Open Ad Failed to Show: {0} (Code: {1})", e.message, e.code));
        });
        ad->onAdImpressionRecorded.Add([self] {
          if (!self) return;
          // Show has already hidden the banners; this catches one that came back before the
          // impression was recorded.
          self->HideBannersForAppOpen();
          self->CanShowAppOpenAfterDelay();
        });
      });
}
