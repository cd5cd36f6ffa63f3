// Start-up, consent, banners, medium rectangles and the revenue reports of the ad manager.
// The full-screen half is in ads_fullscreen.cpp.
#include "services/ads/ads_manager.h"

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/device/app_bridge.h"
#include "engine/core/ops.h"
#include "engine/ui/widgets.h"
#include "sdk/analytics/attribution.h"
#include "sdk/analytics/event_analytics.h"
#include "services/ads/consent_flow.h"
#include "services/ads/mediation_plugin.h"
#include "services/remote_config/firebase_data.h"

using namespace sdk::ads;

namespace {

eng::Static<eng::Ref<AdsManager>> gInstance;
eng::Static<AdsManager::RewardCallback> gNotifyReward;

// Ad types of the attribution service's impression reports.
int AttributionAdType(AdKind kind) {
  // There is no default, so a compiler with enum-switch warnings can point out a new AdKind. A
  // value outside the enum is reported as 5, like a banner.
  switch (kind) {
    case AdKind::Banner: return 5;
    case AdKind::Rewarded: return 1;
    case AdKind::AppOpen: return 0;
    case AdKind::Interstitial: return 3;
    case AdKind::MRec: return 10;
  }
  return 5;
}

}  // namespace

ENG_OP(AdsManager, ShowTopBannerWithMediation);
ENG_OP(AdsManager, WatchReward);
ENG_OP(AdsManager, ShowNoInternetPanel);
ENG_OP(AdsManager, HideNoInternetPanel);
ENG_OP(AdsManager, OpenWiFiSettings);
ENG_OP(AdsManager, ShowRewardedExample);
ENG_OP(AdsManager, ShowRewardedInterstitialExample);
ENG_OP(AdsManager, ShowAdMobRewardedWithLoadingExample);
ENG_OP(AdsManager, ShowMediumRect);
ENG_OP(AdsManager, HideAllBanners);
ENG_OP(AdsManager, LoadMaxInterstitial);
ENG_OP(AdsManager, LoadMaxRewardedAd);

AdsManager* AdsManager::Instance() { return gInstance->get(); }
AdsManager::RewardCallback& AdsManager::NotifyReward() { return *gNotifyReward; }

AdSize AdsManager::GetAdSizeFromBannerType(BannerType type) {
  switch (type) {
    case BannerType::FullWidth:
    case BannerType::Native: return AdSize::SmartBanner();
    case BannerType::Simple: break;
  }
  return AdSize::Banner();
}

// --- remote switches (fallbacks without a store) ---

bool AdsManager::CloseAllAds() const { return firebaseData && firebaseData->closeAllAds(); }
bool AdsManager::IsMaxBannerPriorty() const { return firebaseData && firebaseData->IsMaxBannerPriorty(); }
bool AdsManager::CloseMaxInterstitialAppopen() const {
  return firebaseData && firebaseData->closeMaxInterstitialAppopen();
}

// --- lifecycle ---

void AdsManager::Awake() {
  // The first manager to wake registers itself; a later copy leaves before gInstance,
  // DontDestroyOnLoad and maxID are touched, so the first one stays in charge.
  if (AdsManager* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  eng::DontDestroyOnLoad(gameObject());
  maxID = Android_Max_ID;
}

void AdsManager::Start() {
  // 1. Consent, in parallel with everything below.
  *consentFlow_ = ConsentFlow::Start(*this, ConsentFlowOptions{true, true},
                                     [self = eng::Ref<AdsManager>(this)](std::shared_ptr<ConsentForm> form) {
                                       // The form can arrive after the manager is gone. The
                                       // captured Ref tests false then and the form is dropped,
                                       // where a raw this would dangle.
                                       if (self) *self->_consentForm = std::move(form);
                                     });

  // 2. The direct network's sample units for test builds.
  if (TestAd) {
    // These overwrite the scene's unit ids, so they have to run before the requests below read
    // them.
    admobInterstitialAdUnitId = kSampleInterstitialId;
    admobRewardedAdUnitId = kSampleRewardedId;
    admobAppOpenAdUnitId = kSampleAppOpenId;
    admobMediumRectAdUnitId = kSampleBannerId;
    admobBannerAdUnitId1 = kSampleBannerId;
    admobBannerAdUnitId2 = kSampleBannerId;
  }

  // 3.-5. The direct network and its first loads.
  DirectNetwork::Initialize([](const InitializationStatus&) {});
  // The direct network's handlers set plain members without locking, so their events have to come
  // on the main thread. This is set before the first load.
  DirectNetwork::SetRaiseAdEventsOnMainThread(true);
  if (UsePreLoadRewarded) RequestAdMobRewarded();
  if (!admobInterstitialAdUnitId.empty()) RequestAdMobInterstitial();
  CreateAdmobBanner1();
  CreateAdmobBanner2();
  RequestAdMobAppOpen();

  // 6. The mediation network.
  StartMediation();
}

void AdsManager::OnDestroy() {
  // These handlers capture this; left registered, they would run on a destroyed manager.
  for (auto& off : *unsubscribe_) off();
  unsubscribe_->clear();
  // The views' handlers hold this or pointers to its members, so the views go with it. Views not
  // created are null and skipped.
  for (auto* view : {&*admobBannerView1_, &*admobBannerView2_, &*admobMediumRectBannerView_}) {
    if (*view) (*view)->Destroy();
  }
  // A destroyed copy must not clear the registration of the manager that is still alive.
  if (Instance() == this) *gInstance = nullptr;
}

void AdsManager::StartMediation() {
  // The handler goes in before InitializeSdk, so an initialisation that finishes quickly still
  // reaches it.
  Listen(MediationNetwork::onSdkInitialized(),
         [this](const MediationSdkConfiguration& config) { OnMediationInitialized(config); });
  MediationNetwork::InitializeSdk();
}

void AdsManager::OnMediationInitialized(const MediationSdkConfiguration& config) {
  if (!config.hasUserConsent) MediationPluginClass::CallStatic(MediationPluginClass::kShowConsentDialog);
  // Only the formats that ad removal silences depend on this check. Rewarded videos are set up in
  // both cases, because players can still ask for them after a removal.
  if (!AreAdsRemoved()) {
    InitializeBannerAds();
    InitializeMRecAds();
    InitializeInterstitialAds();
  }
  InitializeRewardedAds();
}

// --- the direct network's banners ---

struct AdsManager::AdmobBannerSlot {
  bool use;
  // The reference members point into the manager, so writing through a slot changes the manager's
  // own state. A slot is built for one call and must not outlive the manager.
  const std::string& unitId;
  AdPosition position;
  std::shared_ptr<BannerView>& view;
  bool& loaded;
  bool& hidden;
};

AdsManager::AdmobBannerSlot AdsManager::Slot(int which) {
  if (which == 1)
    return {UseADMobBanner1, admobBannerAdUnitId1, banner1Position, *admobBannerView1_, AdmobBanner1Loaded,
            isBanner1Hidden};
  return {UseADMobBanner2, admobBannerAdUnitId2, banner2Position, *admobBannerView2_, AdmobBanner2Loaded,
          isBanner2Hidden};
}

void AdsManager::CreateAdmobBanner(const AdmobBannerSlot& slot) {
  // An existing view is kept, even when its load failed, so repeated calls do not leave two views
  // for one slot.
  if (!slot.use || slot.view) return;
  auto view = BannerView::Create(slot.unitId, AdSize::Banner(), slot.position);
  // The handlers take the address of the manager's flag, not of the slot: the slot is a temporary
  // that ends with this call, while the events come later.
  bool* loaded = &slot.loaded;
  view->onBannerAdLoaded.Add([loaded] { *loaded = true; });
  view->onBannerAdLoadFailed.Add([loaded](const LoadAdError&) { *loaded = false; });
  if (ShowBannerDataSolar) {
    view->onAdPaid.Add([this, unit = slot.unitId](const AdValue& v) { ReportDirectRevenue(unit, v); });
  }
  // The handlers are attached before LoadAd so that no result is missed. Hide keeps the new banner
  // off screen until ShowAdmobBanner1 or ShowAdmobBanner2 asks for it.
  view->LoadAd(AdRequest{});
  view->Hide();
  slot.hidden = false;
  slot.view = std::move(view);
}

void AdsManager::CreateAdmobBanner1() { CreateAdmobBanner(Slot(1)); }
void AdsManager::CreateAdmobBanner2() { CreateAdmobBanner(Slot(2)); }

void AdsManager::ShowAdmobBanner1() {
  if (!UseADMobBanner1) return;
  // The view may not exist yet; this makes one, since the lines below dereference it without a
  // check.
  CreateAdmobBanner1();
  auto& view = *admobBannerView1_;
  view->Hide();
  view->Show();
  view->SetPosition(banner1Position);
  // The flag tells the rectangle's late arrival whether the top banner is what shows now.
  isBanner1Hidden = false;
  HideAdmobMediumRect();
}

// Unlike the first banner, this one leaves the rectangle alone, which lets ShowMediumRect keep
// both on screen.
void AdsManager::ShowAdmobBanner2() {
  if (!UseADMobBanner2) return;
  CreateAdmobBanner2();
  auto& view = *admobBannerView2_;
  view->Hide();
  view->Show();
  view->SetPosition(banner2Position);
  isBanner2Hidden = false;
}

void AdsManager::HideAdmobBanner1() {
  if (UseADMobBanner1 && *admobBannerView1_) {
    (*admobBannerView1_)->Hide();
    isBanner1Hidden = true;
  }
}

void AdsManager::HideAdmobBanner2() {
  if (UseADMobBanner2 && *admobBannerView2_) {
    (*admobBannerView2_)->Hide();
    isBanner2Hidden = true;
  }
}

// --- the direct network's rectangle ---

void AdsManager::ShowAdmobMediumRect() {
  // HideAdmobMediumRect sets this flag, so a show request is ignored until ShowMediumRect clears
  // it.
  if (HideMediumRectAtAllCost) return;
  // Creation starts only when no rectangle is loaded or loading. A failed load clears
  // isMediumRectCreating and leaves isMediumRectCreated false, so the next call comes back here
  // and replaces the view.
  if (!isMediumRectCreated && !isMediumRectCreating) {
    isMediumRectCreating = true;
    if (auto& old = *admobMediumRectBannerView_) old->Destroy();  // an earlier view that failed
    auto view = BannerView::Create(admobMediumRectAdUnitId, AdSize::MediumRectangle(), mediumRectPosition);
    view->onBannerAdLoaded.Add([this] {
      isMediumRectCreating = false;
      // This has to be true before HideAdmobMediumRect runs, because that method skips the view's
      // Hide otherwise. It matters for a rectangle that was requested and then replaced by the top
      // banner while still loading: it is hidden as soon as it arrives.
      isMediumRectCreated = true;
      if (HideMediumRectAtAllCost && !isBanner1Hidden) HideAdmobMediumRect();
    });
    view->onBannerAdLoadFailed.Add([this](const LoadAdError&) { isMediumRectCreating = false; });
    if (ShowBannerDataSolar) {
      view->onAdPaid.Add([this, unit = admobMediumRectAdUnitId](const AdValue& v) { ReportDirectRevenue(unit, v); });
    }
    *admobMediumRectBannerView_ = view;
    view->LoadAd(AdRequest{});
    // The first request ends here without a Show; a banner view of this network displays itself
    // once its ad has loaded.
    return;
  }
  if (isMediumRectCreated && isMediumRectHidden && *admobMediumRectBannerView_) {
    (*admobMediumRectBannerView_)->Show();
    isMediumRectHidden = false;
    HideAdmobBanner1();
  }
}

void AdsManager::HideAdmobMediumRect() {
  // Set even when there is no view or it is still loading, since that is how the load handler
  // learns that the rectangle is no longer wanted.
  HideMediumRectAtAllCost = true;
  if (isMediumRectCreated && *admobMediumRectBannerView_) {
    (*admobMediumRectBannerView_)->Hide();
    isMediumRectHidden = true;
  }
}

// --- the mediation network's banner and rectangle ---

void AdsManager::InitializeBannerAds() {
  // The handlers are added once per manager. A second initialisation would otherwise double them,
  // and each paid impression would be counted and reported twice.
  if (!bannerSetUp_) {
    bannerSetUp_ = true;
    auto& ev = MediationNetwork::banner();
    Listen(ev.onLoaded, [this](const std::string&, const MediationAdInfo&) { MaxBannerADLoaded = true; });
    Listen(ev.onLoadFailed, [this](const std::string&, const MediationErrorInfo&) { MaxBannerADLoaded = false; });
    ListenRevenue(ev, AdKind::Banner);
  }
  CreateMaxBanner();
}

void AdsManager::InitializeMRecAds() {
  if (!mrecSetUp_) {
    mrecSetUp_ = true;
    auto& ev = MediationNetwork::mrec();
    Listen(ev.onLoaded, [this](const std::string&, const MediationAdInfo&) { MaxMRecADLoaded = true; });
    Listen(ev.onLoadFailed, [this](const std::string&, const MediationErrorInfo&) { MaxMRecADLoaded = false; });
    ListenRevenue(ev, AdKind::MRec);
  }
  CreateMaxMRec();
}

void AdsManager::CreateMaxBanner() {
  MediationNetwork::CreateBanner(maxID.bannerAdUnitId, bannerPosition);
  MediationNetwork::SetBannerPlacement(maxID.bannerAdUnitId, kPlacement);
}

void AdsManager::CreateMaxMRec() {
  MediationNetwork::CreateMRec(maxID.mrecAdUnitId, MediumRectanglePosition);
  MediationNetwork::SetMRecPlacement(maxID.mrecAdUnitId, kPlacement);
}

void AdsManager::ShowMaxBanner() {
  if (CloseAllAds() || AreAdsRemoved()) return;
  MediationNetwork::ShowBanner(maxID.bannerAdUnitId);
}
void AdsManager::HideMaxBanner() {
  if (MaxBannerADLoaded) MediationNetwork::HideBanner(maxID.bannerAdUnitId);
}
void AdsManager::ShowMaxMRec() {
  if (CloseAllAds() || AreAdsRemoved()) return;
  MediationNetwork::ShowMRec(maxID.mrecAdUnitId);
}
void AdsManager::HideMaxMRec() {
  if (MaxMRecADLoaded) MediationNetwork::HideMRec(maxID.mrecAdUnitId);
}

// --- placement requests ---

void AdsManager::ShowTopBannerWithMediation() {
  if (AreAdsRemoved() || CloseAllAds()) return;
  ShowingMediumRectNow = false;
  // This tests that both views exist, not that their ads have loaded. While either UseADMobBanner
  // switch is off, its view is not created and this stays false.
  const bool bothAdmobViews = *admobBannerView1_ && *admobBannerView2_;
  if (IsMaxBannerPriorty()) {
    if (MaxBannerADLoaded) {
      ShowMaxBanner();
      HideAdmobBanner1();
      HideAdmobBanner2();
    } else if (bothAdmobViews) {
      // With no mediation banner loaded, the direct pair fills in, and CreateMaxBanner asks for
      // one again so that a later request can use it.
      ShowAdmobBanner1();
      ShowAdmobBanner2();
      HideMaxBanner();
      CreateMaxBanner();
    } else {
      CreateMaxBanner();
    }
  } else {
    if (bothAdmobViews) {
      ShowAdmobBanner1();
      ShowAdmobBanner2();
      HideMaxBanner();
    } else if (MaxBannerADLoaded) {
      ShowMaxBanner();
      HideAdmobBanner1();
      HideAdmobBanner2();
      CreateAdmobBanner1();
      CreateAdmobBanner2();
    }
  }
  // This also reaches a rectangle that is still loading, through HideMediumRectAtAllCost.
  HideAdmobMediumRect();
  HideMaxMRec();
}

void AdsManager::ShowMediumRect() {
  if (AreAdsRemoved() || CloseAllAds()) return;
  ShowingMediumRectNow = true;
  if (UseADMobBanner1 && UseADMobBanner2) HideAdmobBanner1();
  if (IsMaxBannerPriorty()) {
    if (MaxBannerADLoaded) {
      ShowMaxBanner();
      HideAdmobBanner1();
      HideAdmobBanner2();
    } else {
      CreateMaxBanner();
    }
  } else {
    if (*admobBannerView1_ && *admobBannerView2_) {
      // Only the second banner accompanies the rectangle, because ShowAdmobBanner1 would hide the
      // rectangle again.
      ShowAdmobBanner2();
    } else {
      CreateAdmobBanner1();
      CreateAdmobBanner2();
    }
  }
  // Must precede ShowAdmobMediumRect, which returns at once while the flag is still set by an
  // earlier hide.
  HideMediumRectAtAllCost = false;
  // The rectangle follows what has loaded, not IsMaxBannerPriorty: a loaded mediation rectangle
  // wins. Otherwise the direct one is shown or requested, and the mediation one is requested for
  // later.
  if (MaxMRecADLoaded) {
    ShowMaxMRec();
  } else {
    ShowAdmobMediumRect();
    CreateMaxMRec();
  }
}

void AdsManager::HideAllBanners() {
  HideAdmobBanner1();
  HideAdmobBanner2();
  HideMaxBanner();
  HideAdmobMediumRect();
  HideMaxMRec();
}

void AdsManager::HideMediumRect() {
  HideAdmobMediumRect();
  HideMaxMRec();
}

void AdsManager::ShowAdmobTopBanners() {
  ShowAdmobBanner1();
  ShowAdmobBanner2();
  HideAdmobMediumRect();
}

// --- banners around app-open ads ---

void AdsManager::HideBannersForAppOpen() {
  // Saves the current placement for RestoreBannersAfterAppOpen; the hide calls do not change
  // ShowingMediumRectNow.
  ShowBigBannerAfterAppOpen = ShowingMediumRectNow;
  if (ShowingMediumRectNow) {
    HideAdmobMediumRect();
    HideAdmobBanner1();
    HideAdmobBanner2();
    if (MaxBannerADLoaded) HideMaxBanner();
  }
  HideAllBanners();
}

void AdsManager::RestoreBannersAfterAppOpen() {
  if (ShowBigBannerAfterAppOpen) {
    ShowMediumRect();
  } else {
    ShowTopBannerWithMediation();
  }
}

// --- revenue ---

void AdsManager::ListenRevenue(MediationAdEvents& events, AdKind kind) {
  // Two independent handlers on one event. Only the attribution report needs the kind; the
  // analytics report takes the format from info.adFormat.
  Listen(events.onRevenuePaid,
         [this](const std::string&, const MediationAdInfo& info) { ReportMediationRevenueToAnalytics(info); });
  Listen(events.onRevenuePaid, [this, kind](const std::string&, const MediationAdInfo& info) {
    ReportMediationRevenueToAttribution(kind, info);
  });
}

void AdsManager::ReportMediationRevenueToAnalytics(const MediationAdInfo& info) {
  using sdk::analytics::EventAnalytics;
  using sdk::analytics::Parameter;
  EventAnalytics::LogEvent("impressionCall");
  EventAnalytics::LogEvent("ad_impression", {
                                                Parameter("ad_platform", "AppLovin"),
                                                Parameter("ad_source", info.networkName),
                                                Parameter("ad_unit_name", info.adUnitId),
                                                Parameter("ad_format", info.adFormat),
                                                Parameter("value", info.revenue * 0.5),
                                                Parameter("currency", "USD"),
                                            });
}

void AdsManager::ReportMediationRevenueToAttribution(AdKind kind, const MediationAdInfo& info) {
  switch (kind) {
    case AdKind::Banner: ++BannerImpCount; break;
    case AdKind::MRec: ++MRECImpCount; break;
    case AdKind::Interstitial: ++InterstitialImpCount; break;
    case AdKind::Rewarded: ++RewardedImpCount; break;
    case AdKind::AppOpen: ++AppOpenImpCount; break;
  }
  sdk::analytics::AdImpression imp;
  imp.adNetworkPlatform = info.networkName;
  imp.mediationPlatform = "MAX";
  imp.adNetworkAppId = "";
  imp.adNetworkAdId = info.adUnitId;
  imp.adType = AttributionAdType(kind);
  // eCPM is revenue per thousand impressions: an impression that pays 0.002 USD is reported as
  // 2.0.
  imp.ecpm = info.revenue * 1000.0;
  imp.currency = "USD";
  imp.isRenderSuccess = true;
  sdk::analytics::AttributionAnalytics::TrackAdImpression(imp);
}

void AdsManager::ReportDirectRevenue(const std::string& adUnitId, const AdValue& value) {
  ++BannerImpCount;
  sdk::analytics::AdImpression imp;
  imp.adNetworkPlatform = "AdMob";
  imp.mediationPlatform = "Google";
  imp.adNetworkAppId = "";
  imp.adNetworkAdId = adUnitId;
  imp.adType = 5;
  // valueMicros counts millionths of a currency unit, so the eCPM is micros / 1,000,000 * 1000, or
  // micros / 1000: 2500 micros are 0.0025 and give 2.5.
  imp.ecpm = static_cast<double>(value.valueMicros) / 1000.0;
  imp.currency = "USD";
  imp.isRenderSuccess = true;
  sdk::analytics::AttributionAnalytics::TrackAdImpression(imp);
}

// --- the no-internet panel ---

void AdsManager::ShowNoInternetPanel() {
  if (NoInternetPanel) NoInternetPanel->SetActive(true);
}

void AdsManager::HideNoInternetPanel() {
  if (NoInternetPanel) NoInternetPanel->SetActive(false);
  eng::Time::SetTimeScale(1.0f);
}

void AdsManager::OpenWiFiSettings() {
  const eng::BridgeResult r = eng::AppBridge::OpenWifiSettings();
  // A failure is only logged; the panel closes and time runs again either way.
  if (!r.ok) eng::Log::Error("Failed to open Wi-Fi settings on Android: " + r.error);
  HideNoInternetPanel();
}
