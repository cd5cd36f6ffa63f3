#pragma once
// Stand-in for the mediation ad network: one static facade addressed by ad unit id, with
// static events per format. Revenue is reported in dollars per impression.
//
//   MediationNetwork::InitializeSdk();            -> onSdkInitialized(config)
//   MediationNetwork::LoadInterstitial(unit);     -> interstitial().onLoaded / onLoadFailed
//   if (MediationNetwork::IsInterstitialReady(unit)) MediationNetwork::ShowInterstitial(unit, placement);
//       -> onDisplayed, onRevenuePaid, [onClicked], (after the show) onHidden
//       a rewarded ad also raises onReceivedReward before onHidden when watched to the end.
//   Showing an ad that is not ready raises onDisplayFailed (code kErrorAdNotReady).
//
// Loads before initialisation completes fail with kErrorNotInitialized. Banners and MRECs
// load by themselves when created and report one impression (onRevenuePaid) per load while
// visible. Behaviour is scripted per kind (script(kind)), counters per kind (stats(kind)).
#include <map>
#include <string>
#include <string_view>

#include "engine/core/event.h"
#include "sdk/ads/ad_common.h"

namespace sdk::ads {

struct MediationAdInfo {
  std::string adUnitId;
  std::string adFormat;     // "BANNER", "MREC", "INTER", "REWARDED", "APPOPEN"
  std::string networkName;  // the network that paid for the impression
  std::string placement;
  double revenue = 0;       // dollars
  std::string revenuePrecision = "publisher_defined";
};

struct MediationErrorInfo {
  int code = 0;
  std::string message;
};

struct MediationReward {
  std::string label;
  int amount = 0;
};

struct MediationSdkConfiguration {
  bool isSuccessfullyInitialized = true;
  bool hasUserConsent = true;
  std::string countryCode = "US";
};

enum class MediationBannerPosition { TopLeft, TopCenter, TopRight, Centered, CenterLeft, CenterRight,
                                     BottomLeft, BottomCenter, BottomRight };

// The events of one ad format.
struct MediationAdEvents {
  eng::Event<const std::string&, const MediationAdInfo&> onLoaded;
  eng::Event<const std::string&, const MediationErrorInfo&> onLoadFailed;
  eng::Event<const std::string&, const MediationAdInfo&> onDisplayed;
  eng::Event<const std::string&, const MediationErrorInfo&, const MediationAdInfo&> onDisplayFailed;
  eng::Event<const std::string&, const MediationAdInfo&> onClicked;
  eng::Event<const std::string&, const MediationAdInfo&> onHidden;
  eng::Event<const std::string&, const MediationAdInfo&> onRevenuePaid;
  eng::Event<const std::string&, const MediationReward&, const MediationAdInfo&> onReceivedReward;  // rewarded only
};

struct MediationNetworkScript {
  bool initSucceeds = true;
  double initLatency = 0.2;  // real seconds
  bool hasUserConsent = true;
  std::string networkName = "StandInExchange";
};

class MediationNetwork {
 public:
  static constexpr int kErrorNotInitialized = -5601;
  static constexpr int kErrorAdNotReady = -24;
  static constexpr int kErrorDisplayFailed = -23;

  static void InitializeSdk();
  static bool isInitialized();
  static eng::Event<const MediationSdkConfiguration&>& onSdkInitialized();
  static bool HasUserConsent();

  // Full-screen formats.
  static void LoadInterstitial(const std::string& adUnitId);
  static bool IsInterstitialReady(const std::string& adUnitId);
  static void ShowInterstitial(const std::string& adUnitId, const std::string& placement = "");
  static void LoadRewardedAd(const std::string& adUnitId);
  static bool IsRewardedAdReady(const std::string& adUnitId);
  static void ShowRewardedAd(const std::string& adUnitId, const std::string& placement = "");
  static void LoadAppOpenAd(const std::string& adUnitId);
  static bool IsAppOpenAdReady(const std::string& adUnitId);
  static void ShowAppOpenAd(const std::string& adUnitId, const std::string& placement = "");

  // Banners and MRECs: created hidden, loading at once.
  static void CreateBanner(const std::string& adUnitId, MediationBannerPosition position);
  static void SetBannerPlacement(const std::string& adUnitId, const std::string& placement);
  static void ShowBanner(const std::string& adUnitId);
  static void HideBanner(const std::string& adUnitId);
  static void DestroyBanner(const std::string& adUnitId);
  static void UpdateBannerPosition(const std::string& adUnitId, MediationBannerPosition position);
  static void CreateMRec(const std::string& adUnitId, MediationBannerPosition position);
  static void SetMRecPlacement(const std::string& adUnitId, const std::string& placement);
  static void ShowMRec(const std::string& adUnitId);
  static void HideMRec(const std::string& adUnitId);
  static void DestroyMRec(const std::string& adUnitId);
  static void UpdateMRecPosition(const std::string& adUnitId, MediationBannerPosition position);

  // State of a banner or MREC view, for tests and the runner's screen summary.
  struct ViewState {
    bool exists = false;
    bool loaded = false;
    bool visible = false;
    MediationBannerPosition position = MediationBannerPosition::TopCenter;
    std::string placement;
  };
  static ViewState bannerState(const std::string& adUnitId);
  static ViewState mrecState(const std::string& adUnitId);

  static MediationAdEvents& interstitial();
  static MediationAdEvents& rewarded();
  static MediationAdEvents& appOpen();
  static MediationAdEvents& banner();
  static MediationAdEvents& mrec();

  static MediationNetworkScript& networkScript();
  static AdScript& script(AdKind kind);
  static const AdStats& stats(AdKind kind);
};

}  // namespace sdk::ads
