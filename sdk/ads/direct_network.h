#pragma once
// Stand-in for the direct ad network: objects per ad. Revenue is reported in micros of a
// currency with a precision.
//
//   DirectNetwork::Initialize([](const InitializationStatus&) {...});
//   auto view = BannerView::Create(unit, AdSize::Banner(), AdPosition::Top);
//   view->onBannerAdLoaded.Add(...); view->LoadAd(AdRequest{});   // shown once loaded
//   InterstitialAd::Load(unit, AdRequest{}, [](std::shared_ptr<InterstitialAd> ad,
//                                              std::optional<LoadAdError> err) {...});
//   ad->Show();   -> onAdFullScreenContentOpened, onAdImpressionRecorded, onAdPaid,
//                    [onAdClicked], (after the show) onAdFullScreenContentClosed
//   rewarded->Show([](const Reward& r) {...});  // called before the close when earned
//   A full-screen ad shows once; Show on a used, destroyed or failed ad raises
//   onAdFullScreenContentFailed.
//
// Loads need no prior Initialize (the network starts itself, as the real kind does).
// An empty ad unit id fails to load with kErrorInvalidRequest. Behaviour is scripted per
// kind (script(kind)), counters per kind (stats(kind)); see ad_common.h for timing.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/event.h"
#include "sdk/ads/ad_common.h"

namespace sdk::ads {

struct AdSize {
  int width = 320;
  int height = 50;
  bool fullWidth = false;  // adaptive: as wide as the screen
  static AdSize Banner() { return {320, 50, false}; }
  static AdSize MediumRectangle() { return {300, 250, false}; }
  static AdSize SmartBanner() { return {-1, 50, true}; }
  bool operator==(const AdSize&) const = default;
};

enum class AdPosition { Top = 0, Bottom = 1, TopLeft = 2, TopRight = 3, BottomLeft = 4, BottomRight = 5, Center = 6 };

struct AdRequest {};

struct AdValue {
  enum class Precision { Unknown = 0, Estimated = 1, PublisherProvided = 2, Precise = 3 };
  int64_t valueMicros = 0;
  std::string currencyCode = "USD";
  Precision precision = Precision::Estimated;
};

struct AdError {
  int code = 0;
  std::string message;
  std::string domain = "sdk.ads.direct";
};
using LoadAdError = AdError;

struct Reward {
  std::string type;
  double amount = 0;
};

struct InitializationStatus {
  bool ready = true;
};

class DirectNetwork {
 public:
  static constexpr int kErrorInvalidRequest = 1;
  static constexpr int kErrorNoFill = 3;
  static constexpr int kErrorAdAlreadyUsed = 19;
  static constexpr int kErrorShowFailed = 20;

  static void Initialize(std::function<void(const InitializationStatus&)> done);
  static bool isInitialized();
  // Events always arrive on the main thread here; the switch is recorded for parity.
  static void SetRaiseAdEventsOnMainThread(bool on);
  static bool raiseAdEventsOnMainThread();

  static AdScript& script(AdKind kind);
  static const AdStats& stats(AdKind kind);
};

class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> Create(std::string adUnitId, AdSize size, AdPosition position);

  void LoadAd(const AdRequest& request);
  void Show();
  void Hide();
  void Destroy();
  void SetPosition(AdPosition position);

  const std::string& adUnitId() const { return adUnitId_; }
  AdSize size() const { return size_; }
  AdPosition position() const { return position_; }
  bool isLoaded() const { return loaded_; }
  bool isVisible() const { return visible_ && !destroyed_; }
  bool isDestroyed() const { return destroyed_; }
  AdKind kind() const { return size_ == AdSize::MediumRectangle() ? AdKind::MRec : AdKind::Banner; }

  eng::Event<> onBannerAdLoaded;
  eng::Event<const LoadAdError&> onBannerAdLoadFailed;
  eng::Event<> onAdImpressionRecorded;
  eng::Event<> onAdClicked;
  eng::Event<const AdValue&> onAdPaid;

  struct Key;  // construction goes through Create
  BannerView(const Key&, std::string adUnitId, AdSize size, AdPosition position);

 private:
  void MaybeImpression();
  std::string adUnitId_;
  AdSize size_;
  AdPosition position_;
  bool loaded_ = false;
  bool visible_ = true;  // a banner shows itself once loaded unless hidden
  bool destroyed_ = false;
  bool impressionReported_ = false;
  uint64_t token_ = 0;
};

// Base of the full-screen ads.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd() = default;
  bool CanShowAd() const { return !used_ && !destroyed_; }
  void Destroy() { destroyed_ = true; }
  const std::string& adUnitId() const { return adUnitId_; }
  AdKind kind() const { return kind_; }

  eng::Event<> onAdFullScreenContentOpened;
  eng::Event<> onAdFullScreenContentClosed;
  eng::Event<const AdError&> onAdFullScreenContentFailed;
  eng::Event<> onAdImpressionRecorded;
  eng::Event<> onAdClicked;
  eng::Event<const AdValue&> onAdPaid;

 protected:
  FullScreenAd(std::string adUnitId, AdKind kind) : adUnitId_(std::move(adUnitId)), kind_(kind) {}
  void ShowImpl(std::function<void(const Reward&)> onEarned);

 private:
  std::string adUnitId_;
  AdKind kind_;
  bool used_ = false;
  bool destroyed_ = false;
};

template <class T>
using LoadCallback = std::function<void(std::shared_ptr<T> ad, std::optional<LoadAdError> error)>;

class InterstitialAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback<InterstitialAd> done);
  void Show() { ShowImpl(nullptr); }
  explicit InterstitialAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), AdKind::Interstitial) {}
};

class RewardedAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback<RewardedAd> done);
  // onEarned runs (before the close) only when the ad was watched to the end.
  void Show(std::function<void(const Reward&)> onEarned) { ShowImpl(std::move(onEarned)); }
  explicit RewardedAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), AdKind::Rewarded) {}
};

class AppOpenAd : public FullScreenAd {
 public:
  static void Load(const std::string& adUnitId, const AdRequest& request, LoadCallback<AppOpenAd> done);
  void Show() { ShowImpl(nullptr); }
  explicit AppOpenAd(std::string adUnitId) : FullScreenAd(std::move(adUnitId), AdKind::AppOpen) {}
};

}  // namespace sdk::ads
