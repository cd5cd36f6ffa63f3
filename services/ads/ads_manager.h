#pragma once
// The one object through which the game shows ads, over two networks: the direct network
// (which also carries the consent service) and the mediation network. One per process; it
// keeps itself across scene loads and later copies destroy themselves.
//
// Start-up (first frame): the consent request, both networks' initialisation and their first
// loads all start together; nothing waits for anything else.
//
// Small formats: the top banner (the direct network's two banners, or the mediation banner)
// and the medium rectangle, on the network that the remote banner priority prefers.
//
// Full-screen formats: interstitials (10 s cooldown on scaled game time on the gameplay
// path), rewarded videos, app-open ads behind a 5 s gate, and the "Loading AD" panel that
// stops the game before a deferred ad. The rewarded contract: ShowRewardedWithMediation
// calls its handler once, on the main thread, only when a network reports an earned reward;
// a close, a failure or no fill never calls it. Rewarded videos stay available while ads
// are removed or switched off remotely; every other show is silent then.
//
// Mediation load failures are retried after 2^min(6, failures) seconds of real time, so a
// load that fails behind the loading panel (time scale 0) is still retried.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "sdk/ads/ad_common.h"
#include "sdk/ads/consent.h"
#include "sdk/ads/direct_network.h"
#include "sdk/ads/mediation_network.h"

class FirebaseData;
class ConsentFlow;
namespace eng::ui {
class Text;
class Image;
}  // namespace eng::ui

// The mediation network's unit of each format.
struct AdUnitId {
  std::string bannerAdUnitId;
  std::string mrecAdUnitId;
  std::string InterstitialadUnitId;
  std::string RewardadUnitId;
  std::string AppOpenAdUnitId;
};

class AdsManager : public eng::Component {
  ENG_COMPONENT(AdsManager)

  enum class BannerType { Simple = 0, FullWidth = 1, Native = 2 };
  enum class ADType {
    Interstitial = 0,
    Rewarded = 1,
    RewardedInterstitial = 2,
    AdmobInterstitial = 3,
    AdmobInterstitial2 = 4,
    AdmobInterstitial3 = 5,
    AdmobRewarded = 6,
  };
  // A reward handler; an empty one shows a video that pays nothing.
  using RewardCallback = std::function<void()>;

  static constexpr float INTERSTITIAL_COOLDOWN = 10.0f;
  static constexpr const char* kRemoveAdsEndTimeKey = "RemoveAdsEndTime";
  static constexpr const char* kRemoveAdsKey = "RemoveAds";
  static constexpr int kRemoveAdsMinutes = 30;
  // The placement given to every mediation banner, rectangle, interstitial and rewarded show:
  // the word between two U+FFFD replacement characters.
  static constexpr const char* kPlacement = "\xEF\xBF\xBDplacement\xEF\xBF\xBD";

  // The direct network's published sample units, used when TestAd is set.
  static constexpr const char* kSampleBannerId = "ca-app-pub-3940256099942544/6300978111";
  static constexpr const char* kSampleInterstitialId = "ca-app-pub-3940256099942544/1033173712";
  static constexpr const char* kSampleRewardedId = "ca-app-pub-3940256099942544/5224354917";
  static constexpr const char* kSampleAppOpenId = "ca-app-pub-3940256099942544/9257395921";

  // The living manager, or nullptr.
  static AdsManager* Instance();
  // The mediation rewarded callback now pending; one for the whole process, main thread only.
  static RewardCallback& NotifyReward();

  // Adaptive full-width size for FullWidth and Native, the standard 320 x 50 for Simple.
  static sdk::ads::AdSize GetAdSizeFromBannerType(BannerType type);

  // --- scene data: start-up and banners ---
  eng::Ref<FirebaseData> firebaseData;  // missing: every remote value reads its fallback
  bool TestAd = true;
  bool ShowingMediumRectNow = false;
  bool ShowBannerDataSolar = false;
  bool UseADMobBanner1 = true;
  std::string admobBannerAdUnitId1;
  BannerType banner1Type = BannerType::Simple;
  sdk::ads::AdPosition banner1Position = sdk::ads::AdPosition::TopLeft;
  bool UseADMobBanner2 = true;
  std::string admobBannerAdUnitId2;
  BannerType banner2Type = BannerType::Simple;
  sdk::ads::AdPosition banner2Position = sdk::ads::AdPosition::TopRight;
  std::string admobMediumRectAdUnitId;
  sdk::ads::AdPosition mediumRectPosition = sdk::ads::AdPosition::BottomLeft;
  std::string admobInterstitialAdUnitId;
  std::string admobRewardedAdUnitId;
  std::string admobAppOpenAdUnitId;
  bool UsePreLoadRewarded = false;
  sdk::ads::MediationBannerPosition bannerPosition = sdk::ads::MediationBannerPosition::TopCenter;
  sdk::ads::MediationBannerPosition MediumRectanglePosition = sdk::ads::MediationBannerPosition::BottomCenter;
  AdUnitId Android_Max_ID;
  AdUnitId maxID;  // the units in use: Android_Max_ID, set at creation

  // --- banner state ---
  bool isBanner1Hidden = false;
  bool isBanner2Hidden = false;
  bool isMediumRectCreated = false;
  bool isMediumRectHidden = false;
  bool HideMediumRectAtAllCost = false;
  bool isMediumRectCreating = false;
  bool AdmobBanner1Loaded = false;
  bool AdmobBanner2Loaded = false;
  bool MaxBannerADLoaded = false;
  bool MaxMRecADLoaded = false;

  // --- scene data and state: full-screen ads ---
  bool UseOnlyADMobAppOpen = false;
  bool AllowedToShowMediumRectAfterADPanel = false;
  bool CanShowInterstitialAfterRewardedFallBack = false;
  eng::Ref<eng::GameObject> LoadingAdPanel;
  eng::Ref<eng::ui::Text> AdStatusText;
  eng::Ref<eng::ui::Image> LoadingFill;  // optional: fills over the panel's wait
  bool FetchFallBackInterstitialAdData = false;
  bool IsOrganicUser = false;
  float lastInterstitialTime = 0;  // scaled game seconds
  bool AllowedToShowAppOpenAd = true;
  int AppOpenCalls = 0;
  float CurrentTimeScale = 1;
  RewardCallback AdToCall;
  ADType AdTypeToCall = ADType::Interstitial;
  bool AdShowing = false;
  int retryAttempt = 0;
  int Reward_retryAttempt = 0;
  int BannerImpCount = 0;
  int RewardedImpCount = 0;
  int InterstitialImpCount = 0;
  int MRECImpCount = 0;
  int AppOpenImpCount = 0;
  int appopenInterval = 0;
  int interval = 0;
  bool AdYetToDisplayed = false;
  bool ShowBigBannerAfterAppOpen = false;
  bool ShowedAppOpenAtStart = false;

  // --- lifecycle ---
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  // --- banners and rectangles ---
  void ShowTopBannerWithMediation();
  void ShowMediumRect();
  void HideAllBanners();
  void HideMediumRect();
  void ShowAdmobTopBanners();
  void CreateMaxBanner();
  void CreateMaxMRec();

  void CreateAdmobBanner1();
  void CreateAdmobBanner2();
  void ShowAdmobBanner1();
  void ShowAdmobBanner2();
  void HideAdmobBanner1();
  void HideAdmobBanner2();
  void ShowAdmobMediumRect();
  void HideAdmobMediumRect();
  void ShowMaxBanner();
  void HideMaxBanner();
  void ShowMaxMRec();
  void HideMaxMRec();

  // --- rewarded ---
  void ShowRewardedWithMediation(RewardCallback onReward);
  void ShowRewardedWithLoading(RewardCallback onReward, bool CanShowInterstitialOnFallBack);
  void ShowRewardedWithLoading(RewardCallback onReward, bool CanShowInterstitialOnFallBack, float TimeScale);
  void ShowRewardedADMobWithLoading(RewardCallback onReward);
  // The direct network's rewarded interstitial: pays on its earned reward when one is loaded,
  // else at once (nothing loads one, so it always pays at once).
  void ShowAdMobRewardedInterstitial(RewardCallback onReward);
  // The same shows with an empty handler; nothing in the game calls them.
  void WatchReward();
  void ShowRewardedExample();
  void ShowRewardedInterstitialExample();
  void ShowAdMobRewardedWithLoadingExample();
  // Kept for callers of the older interface; does nothing.
  void OverRideTimeScale(float TimeScale);
  void LoadMaxRewardedAd();
  void RequestAdMobRewarded();

  // --- interstitials ---
  void ShowInterstitialWithMediation();
  void ShowInterstitialWithMediationWithoutCoolDown();
  void ShowOnlyMaxInterstitial();
  void ShowAdMobInterstitial();
  void ShowInterstitialWithLoading(bool IsResetTimeScale);
  void ShowAdmobInterstitialWithLoading(bool isResetTimeScale);
  void LoadMaxInterstitial();
  void RequestAdMobInterstitial();

  // --- loading panel ---
  void LoadingScreenBeforeAd(float delay);
  // Runs the ad deferred behind the panel, once per panel.
  void ShowDeferredAd();

  // --- app-open ---
  void ShowAdMobAppOpenAtStart();
  void ShowAppOpenWithMediation();
  void ShowAdMobAppOpenImplementation();
  void ShowAdMobAppOpen();
  void ShowMaxAppOpen();
  void LoadMaxAppOpen();
  void InitilializedAppOpenAD();
  void RequestAdMobAppOpen();
  void CanShowAppOpenAfterDelay();
  void CanShowAppOpenManually(bool Status);
  // Compares with _expireTime, which nothing sets, so it answers false; nothing reads it.
  bool IsAdAvailable() const;
  void StopShowingAppOpenAtInApp();
  void ForceStopAppOpen();

  // --- the no-internet panel with its Wi-Fi button ---
  eng::Ref<eng::GameObject> NoInternetPanel;
  void ShowNoInternetPanel();
  // Hides the panel and lets time run again.
  void HideNoInternetPanel();
  // Opens the system's Wi-Fi settings screen (a failure is logged), then hides the panel as
  // HideNoInternetPanel does. Bound to the panel's button.
  void OpenWiFiSettings();
  // Always true; the rewarded buttons ask the connectivity check instead.
  bool HasInternet() const { return true; }

  // --- ad removal (usable without a manager: the shop writes the removal either way) ---
  static void BuyRemoveAds();
  static bool AreAdsRemoved();
  void RemoveADs();

  // --- what the direct network holds (tests and the runner read these) ---
  const std::shared_ptr<sdk::ads::BannerView>& admobBannerView1() const { return *admobBannerView1_; }
  const std::shared_ptr<sdk::ads::BannerView>& admobBannerView2() const { return *admobBannerView2_; }
  const std::shared_ptr<sdk::ads::BannerView>& admobMediumRectBannerView() const { return *admobMediumRectBannerView_; }
  const std::shared_ptr<sdk::ads::InterstitialAd>& admobInterstitial() const { return *admobInterstitial_; }
  const std::shared_ptr<sdk::ads::RewardedAd>& admobRewardedAd() const { return *admobRewardedAd_; }
  const std::shared_ptr<sdk::ads::RewardedAd>& admobRewardedInterstitialAd() const {
    return *admobRewardedInterstitialAd_;
  }
  const std::shared_ptr<sdk::ads::AppOpenAd>& admobAppOpenAd() const { return *admobAppOpenAd_; }
  const std::shared_ptr<sdk::ads::ConsentForm>& consentForm() const { return *_consentForm; }
  // The loading panel is up (from its opening until time runs again).
  bool loadingPanelOpen() const { return panelOpen_; }

 private:
  bool CloseAllAds() const;
  bool IsMaxBannerPriorty() const;
  bool CloseMaxInterstitialAppopen() const;

  void StartMediation();
  void OnMediationInitialized(const sdk::ads::MediationSdkConfiguration& config);
  void InitializeBannerAds();
  void InitializeMRecAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void ShowMaxAppOpenIfReady();

  struct AdmobBannerSlot;
  AdmobBannerSlot Slot(int which);
  void CreateAdmobBanner(const AdmobBannerSlot& slot);

  void HideBannersForAppOpen();
  void RestoreBannersAfterAppOpen();
  void OpenLoadingPanel(float delay);

  // Revenue reports.
  void ReportMediationRevenueToAnalytics(const sdk::ads::MediationAdInfo& info);
  void ReportMediationRevenueToAttribution(sdk::ads::AdKind kind, const sdk::ads::MediationAdInfo& info);
  void ReportDirectRevenue(const std::string& adUnitId, const sdk::ads::AdValue& value);
  void ListenRevenue(sdk::ads::MediationAdEvents& events, sdk::ads::AdKind kind);

  // Registers a handler on a network event for as long as this manager lives.
  template <class E, class F>
  void Listen(E& event, F&& handler);

  eng::Routine RetryLoad(float seconds, bool rewarded);
  eng::Routine AfterRealtime(float seconds, std::function<void()> action);
  eng::Routine DeferredShowAfter(float delay);
  eng::Routine RestoreAfterPanel(uint64_t generation);
  eng::Routine ReopenAppOpenGate();

  eng::Transient<std::shared_ptr<sdk::ads::ConsentForm>> _consentForm;
  eng::Transient<std::shared_ptr<ConsentFlow>> consentFlow_;
  eng::Transient<std::shared_ptr<sdk::ads::BannerView>> admobBannerView1_;
  eng::Transient<std::shared_ptr<sdk::ads::BannerView>> admobBannerView2_;
  eng::Transient<std::shared_ptr<sdk::ads::BannerView>> admobMediumRectBannerView_;
  eng::Transient<std::shared_ptr<sdk::ads::InterstitialAd>> admobInterstitial_;
  eng::Transient<std::shared_ptr<sdk::ads::RewardedAd>> admobRewardedAd_;
  // The direct network's rewarded interstitial; never loaded.
  eng::Transient<std::shared_ptr<sdk::ads::RewardedAd>> admobRewardedInterstitialAd_;
  eng::SystemTime _expireTime{};
  eng::Transient<std::shared_ptr<sdk::ads::AppOpenAd>> admobAppOpenAd_;
  eng::Transient<std::vector<std::function<void()>>> unsubscribe_;
  bool bannerSetUp_ = false;
  bool mrecSetUp_ = false;
  bool interstitialSetUp_ = false;
  bool rewardedSetUp_ = false;
  bool appOpenSetUp_ = false;
  // The loading panel: open from LoadingScreenBeforeAd until time is restored; a panel
  // opened meanwhile keeps the time scale saved by the first and supersedes its restore.
  bool panelOpen_ = false;
  uint64_t panelGeneration_ = 0;
};

template <class E, class F>
void AdsManager::Listen(E& event, F&& handler) {
  auto id = event.Add(std::forward<F>(handler));
  unsubscribe_->push_back([&event, id] { event.Remove(id); });
}
