/*
 * Simulates an ad network on one shared DirectState that holds scripts, counters and the token
 * source. A banner view can load repeatedly and uses tokens to drop answers of superseded loads,
 * while a full-screen ad is created by each filled load and spent by its first accepted show.
 * Outcomes arrive through posted or delayed callbacks that hold a shared_ptr to their ad, so it
 * stays alive until they have run. A load or show works on a copy of the script, so edits made
 * meanwhile affect only later operations.
 */
#include "sdk/ads/direct_network.h"

#include <array>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tasks.h"

namespace sdk::ads {
namespace {

class DirectState : public eng::EngineSystem {
 public:
  DirectState() {
    // Replaces the general no-fill default of 204 with this network's own code, 3, for each kind.
    for (auto& sc : scripts) sc.noFillCode = DirectNetwork::kErrorNoFill;
  }
  std::array<AdScript, kAdKindCount> scripts;
  std::array<AdStats, kAdKindCount> stats;
  bool initialized = false;
  bool initializing = false;
  bool mainThreadEvents = false;
  uint64_t nextToken = 1;
};

DirectState& St() { return eng::Engine::Get().GetSystem<DirectState>(); }
AdStats& Stats(AdKind k) { return St().stats[static_cast<int>(k)]; }
const AdScript& Script(AdKind k) { return St().scripts[static_cast<int>(k)]; }

AdValue ValueOf(const AdScript& s) {
  AdValue v;
  // Micros are millionths, so the default revenue of 0.002 becomes 2000. Rounding matters because
  // a product just under a whole number would lose one micro if truncated.
  v.valueMicros = std::llround(s.revenue * 1e6);
  v.currencyCode = "USD";
  v.precision = AdValue::Precision::Estimated;
  return v;
}

template <class T>
void LoadFullscreen(AdKind kind, const std::string& unit, LoadCallback<T> done) {
  ++Stats(kind).loadRequests;
  // An empty unit skips the script and its latency but still answers through the queue, so done
  // does not run inside the Load call.
  if (unit.empty()) {
    eng::MainThread::Post([kind, done = std::move(done)] {
      ++Stats(kind).loadsFailed;
      if (done) done(nullptr, LoadAdError{DirectNetwork::kErrorInvalidRequest, "Invalid request: empty ad unit id"});
    });
    return;
  }
  const AdScript script = Script(kind);
  detail::After(script.loadLatency, [kind, unit, script, done = std::move(done)] {
    if (script.fill) {
      ++Stats(kind).loadsFilled;
      if (done) done(std::make_shared<T>(unit), std::nullopt);
    } else {
      ++Stats(kind).loadsFailed;
      if (done) done(nullptr, LoadAdError{script.noFillCode, script.noFillMessage});
    }
  });
}

}  // namespace

// --- network ---

void DirectNetwork::Initialize(std::function<void(const InitializationStatus&)> done) {
  auto& s = St();
  s.initializing = true;
  detail::After(0.1, [done = std::move(done)] {
    St().initialized = true;
    St().initializing = false;
    if (done) done(InitializationStatus{true});
  });
}
bool DirectNetwork::isInitialized() { return St().initialized; }
void DirectNetwork::SetRaiseAdEventsOnMainThread(bool on) { St().mainThreadEvents = on; }
bool DirectNetwork::raiseAdEventsOnMainThread() { return St().mainThreadEvents; }
AdScript& DirectNetwork::script(AdKind k) { return St().scripts[static_cast<int>(k)]; }
const AdStats& DirectNetwork::stats(AdKind k) { return Stats(k); }

// --- banner views ---

struct BannerView::Key {};

BannerView::BannerView(const Key&, std::string adUnitId, AdSize size, AdPosition position)
    : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}

std::shared_ptr<BannerView> BannerView::Create(std::string adUnitId, AdSize size, AdPosition position) {
  return std::make_shared<BannerView>(Key{}, std::move(adUnitId), size, position);
}

void BannerView::LoadAd(const AdRequest&) {
  if (destroyed_) return;
  const AdKind k = kind();
  ++Stats(k).loadRequests;
  loaded_ = false;
  impressionReported_ = false;
  // Callbacks compare this token with the one they captured. If a first load holds 1 and a second
  // takes 2 before the first answers, the first finds 2 and returns without an event or a filled
  // or failed count.
  token_ = St().nextToken++;
  // This needs the view to be owned by a shared_ptr already, which Create ensures.
  auto self = shared_from_this();
  const uint64_t token = token_;
  if (adUnitId_.empty()) {
    eng::MainThread::Post([self, token, k] {
      if (self->destroyed_ || self->token_ != token) return;
      ++Stats(k).loadsFailed;
      self->onBannerAdLoadFailed.Invoke(LoadAdError{DirectNetwork::kErrorInvalidRequest, "Invalid request: empty ad unit id"});
    });
    return;
  }
  const AdScript script = Script(k);
  detail::After(script.loadLatency, [self, token, k, script] {
    if (self->destroyed_ || self->token_ != token) return;
    if (script.fill) {
      self->loaded_ = true;
      ++Stats(k).loadsFilled;
      // Listeners run before the impression check, so a Hide or Destroy made from this event
      // suppresses the impression.
      self->onBannerAdLoaded.Invoke();
      self->MaybeImpression();
    } else {
      ++Stats(k).loadsFailed;
      self->onBannerAdLoadFailed.Invoke(LoadAdError{script.noFillCode, script.noFillMessage});
    }
  });
}

void BannerView::MaybeImpression() {
  // Both a filled load and Show end up here, and whichever meets the last condition queues the
  // impression. The flag limits it to one per load, so hiding and showing the view again adds
  // none.
  if (impressionReported_ || !loaded_ || !visible_ || destroyed_) return;
  impressionReported_ = true;
  const AdKind k = kind();
  auto self = shared_from_this();
  const AdScript script = Script(k);
  const uint64_t token = token_;
  eng::MainThread::Post([self, k, script, token] {
    if (self->destroyed_ || self->token_ != token) return;
    ++Stats(k).impressions;
    self->onAdImpressionRecorded.Invoke();
    self->onAdPaid.Invoke(ValueOf(script));
    if (script.clickOnShow) {
      ++Stats(k).clicks;
      self->onAdClicked.Invoke();
    }
  });
}

void BannerView::Show() {
  if (destroyed_) return;
  ++Stats(kind()).showRequests;
  visible_ = true;
  MaybeImpression();
}
void BannerView::Hide() { visible_ = false; }
// Pending callbacks are not cancelled; they find destroyed_ set and return without counting or
// raising anything.
void BannerView::Destroy() {
  destroyed_ = true;
  visible_ = false;
}
void BannerView::SetPosition(AdPosition p) { position_ = p; }

// --- full-screen ads ---

void FullScreenAd::ShowImpl(std::function<void(const Reward&)> onEarned) {
  const AdKind k = kind_;
  ++Stats(k).showRequests;
  auto self = shared_from_this();
  // A refused show has already been counted as a request, and the caller learns of the refusal
  // only through the failure event.
  if (!CanShowAd()) {
    eng::Log::Warningf("[DirectNetwork] {} ad {} cannot be shown again", ToString(k), adUnitId_);
    eng::MainThread::Post([self, k] {
      ++Stats(k).showFailures;
      self->onAdFullScreenContentFailed.Invoke(AdError{DirectNetwork::kErrorAdAlreadyUsed, "The ad has already been shown or destroyed"});
    });
    return;
  }
  // Marked before the outcome is known, so a second Show is refused even while the first is still
  // up or after a scripted failure.
  used_ = true;
  const AdScript script = Script(k);
  if (script.showOutcome == ShowOutcome::FailToShow) {
    eng::MainThread::Post([self, k] {
      ++Stats(k).showFailures;
      self->onAdFullScreenContentFailed.Invoke(AdError{DirectNetwork::kErrorShowFailed, "The ad failed to show"});
    });
    return;
  }
  eng::MainThread::Post([self, k, script] {
    if (self->destroyed_) return;
    ++Stats(k).impressions;
    self->onAdFullScreenContentOpened.Invoke();
    self->onAdImpressionRecorded.Invoke();
    self->onAdPaid.Invoke(ValueOf(script));
    if (script.clickOnShow) {
      ++Stats(k).clicks;
      self->onAdClicked.Invoke();
    }
  });
  // The duration runs from the Show call, not from the opened event. ClosedEarly also ends here,
  // but skips the reward and only closes. The reward comes first so that close listeners can
  // already rely on it, and a Destroy during the show suppresses both.
  detail::After(script.showDuration, [self, k, script, onEarned = std::move(onEarned)] {
    if (self->destroyed_) return;
    if (k == AdKind::Rewarded && script.showOutcome == ShowOutcome::Completed) {
      ++Stats(k).rewardsEarned;
      if (onEarned) onEarned(Reward{script.rewardType, static_cast<double>(script.rewardAmount)});
    }
    ++Stats(k).closes;
    self->onAdFullScreenContentClosed.Invoke();
  });
}

// The template argument and the kind must agree in these three loaders: the first sets the object
// that is created, the second the script and counters used for the load.
void InterstitialAd::Load(const std::string& u, const AdRequest&, LoadCallback<InterstitialAd> done) {
  LoadFullscreen<InterstitialAd>(AdKind::Interstitial, u, std::move(done));
}
void RewardedAd::Load(const std::string& u, const AdRequest&, LoadCallback<RewardedAd> done) {
  LoadFullscreen<RewardedAd>(AdKind::Rewarded, u, std::move(done));
}
void AppOpenAd::Load(const std::string& u, const AdRequest&, LoadCallback<AppOpenAd> done) {
  LoadFullscreen<AppOpenAd>(AdKind::AppOpen, u, std::move(done));
}

}  // namespace sdk::ads
