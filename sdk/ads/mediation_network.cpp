/*
 * Simulates an ad network in which scripts decide each outcome and events report it later.
 * Full-screen ads pass from load to ready to shown, and each show uses up the loaded ad. Banner
 * and MRec views start loading on creation and earn their impression once they are both loaded and
 * visible. All bookkeeping sits in one engine system indexed by ad kind, then by ad unit id.
 * Delayed callbacks capture ids and tokens instead of references and look the state up again when
 * they run. InitializeSdk has to finish successfully before loads or view creation can work.
 */
#include "sdk/ads/mediation_network.h"

#include <array>
#include <memory>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/tasks.h"

namespace sdk::ads {
namespace {

// Load state of one full-screen ad unit. A new load starts only when both flags are false; token
// names the load whose answer is awaited.
struct Unit {
  bool loading = false;
  bool ready = false;
  uint64_t token = 0;
};

// A banner or MRec view. The token ties a pending load to this creation of the view, and
// impressionReported limits that creation to one paid impression.
struct View {
  MediationNetwork::ViewState state;
  uint64_t token = 0;
  bool impressionReported = false;
};

// Arrays are indexed by the numeric value of AdKind, so a new kind must stay below kAdKindCount.
// Full-screen kinds use units and banner-like kinds use views.
class MediationState : public eng::EngineSystem {
 public:
  MediationNetworkScript network;
  std::array<AdScript, kAdKindCount> scripts;
  std::array<AdStats, kAdKindCount> stats;
  bool initializing = false;
  bool initialized = false;
  std::map<std::string, Unit> units[kAdKindCount];
  std::map<std::string, View> views[kAdKindCount];
  // Shared by units and views. It starts at 1, so the default token 0 never matches an issued one.
  uint64_t nextToken = 1;
};

MediationState& St() { return eng::Engine::Get().GetSystem<MediationState>(); }
int Idx(AdKind k) { return static_cast<int>(k); }

MediationAdEvents& EventsOf(AdKind k) {
  switch (k) {
    case AdKind::Interstitial: return MediationNetwork::interstitial();
    case AdKind::Rewarded: return MediationNetwork::rewarded();
    case AdKind::AppOpen: return MediationNetwork::appOpen();
    case AdKind::Banner: return MediationNetwork::banner();
    case AdKind::MRec: return MediationNetwork::mrec();
  }
  // Reached only for a value outside the enumerators; a reference has to be returned in any case.
  return MediationNetwork::interstitial();
}

// These strings reach listeners as adFormat, so they are part of the interface: an interstitial is
// reported as "INTER".
const char* FormatName(AdKind k) {
  switch (k) {
    case AdKind::Banner: return "BANNER";
    case AdKind::MRec: return "MREC";
    case AdKind::Interstitial: return "INTER";
    case AdKind::Rewarded: return "REWARDED";
    case AdKind::AppOpen: return "APPOPEN";
  }
  return "INTER";
}

// The network name is read from the live script when the info is built, so events queued with a
// ready-made info keep the name of that moment. Load events pass revenue 0, since nothing has been
// paid yet.
MediationAdInfo Info(AdKind k, const std::string& unit, const std::string& placement, double revenue) {
  MediationAdInfo i;
  i.adUnitId = unit;
  i.adFormat = FormatName(k);
  i.networkName = St().network.networkName;
  i.placement = placement;
  i.revenue = revenue;
  return i;
}

// The failure is posted instead of raised inside the caller's load call. The counter moves
// together with the event, so stats change only when the failure is delivered.
void PostLoadFailed(AdKind k, const std::string& unit, MediationErrorInfo err) {
  eng::MainThread::Post([k, unit, err] {
    ++St().stats[Idx(k)].loadsFailed;
    EventsOf(k).onLoadFailed.Invoke(unit, err);
  });
}

// Every call counts as a request, but not every call starts a load: it may fail for lack of
// initialisation, join a running load or be answered by an ad already held. Three calls during one
// load give loadRequests 3 and a single onLoaded or onLoadFailed.
void LoadFullscreen(AdKind k, const std::string& unit) {
  auto& s = St();
  ++s.stats[Idx(k)].loadRequests;
  if (!s.initialized) {
    PostLoadFailed(k, unit, {MediationNetwork::kErrorNotInitialized, "SDK not initialized"});
    return;
  }
  Unit& u = s.units[Idx(k)][unit];
  if (u.loading) return;  // one load at a time per unit; its answer covers this call too
  // An ad is already held, so onLoaded is posted again without a new load, and loadsFilled stays
  // as it was.
  if (u.ready) {
    MediationAdInfo info = Info(k, unit, "", 0);
    eng::MainThread::Post([k, unit, info] { EventsOf(k).onLoaded.Invoke(unit, info); });
    return;
  }
  u.loading = true;
  u.token = s.nextToken++;
  // Copying the script fixes fill, error and latency for this load; later edits affect only later
  // loads.
  const AdScript script = s.scripts[Idx(k)];
  const uint64_t token = u.token;
  detail::After(script.loadLatency, [k, unit, token, script] {
    auto& st = St();
    Unit& un = st.units[Idx(k)][unit];
    // If the entry is gone, the lookup above creates a default one with token 0 and loading false,
    // which this test rejects as well.
    if (un.token != token || !un.loading) return;
    // The flags are settled before the event is raised, so a handler can show the ad from onLoaded
    // or start a new load from onLoadFailed at once.
    un.loading = false;
    if (script.fill) {
      un.ready = true;
      ++st.stats[Idx(k)].loadsFilled;
      EventsOf(k).onLoaded.Invoke(unit, Info(k, unit, "", 0));
    } else {
      ++st.stats[Idx(k)].loadsFailed;
      EventsOf(k).onLoadFailed.Invoke(unit, {script.noFillCode, script.noFillMessage});
    }
  });
}

bool IsReady(AdKind k, const std::string& unit) {
  auto& m = St().units[Idx(k)];
  auto it = m.find(unit);
  return it != m.end() && it->second.ready;
}

// Results come only through events: either one onDisplayFailed, or onDisplayed, onRevenuePaid and
// perhaps onClicked, with onHidden scheduled after showDuration. The info is built first so that
// the failure events carry the placement too.
void ShowFullscreen(AdKind k, const std::string& unit, const std::string& placement) {
  auto& s = St();
  ++s.stats[Idx(k)].showRequests;
  const AdScript script = s.scripts[Idx(k)];
  MediationAdInfo info = Info(k, unit, placement, script.revenue);
  auto it = s.units[Idx(k)].find(unit);
  if (it == s.units[Idx(k)].end() || !it->second.ready) {
    eng::Log::Warningf("[MediationNetwork] {} ad {} not ready", ToString(k), unit);
    eng::MainThread::Post([k, unit, info] {
      ++St().stats[Idx(k)].showFailures;
      EventsOf(k).onDisplayFailed.Invoke(unit, {MediationNetwork::kErrorAdNotReady, "Ad not ready"}, info);
    });
    return;
  }
  // The ad is used up here, even if the show then fails. A second show needs a new load, which may
  // already start while this ad is still on screen.
  it->second.ready = false;
  if (script.showOutcome == ShowOutcome::FailToShow) {
    eng::MainThread::Post([k, unit, info] {
      ++St().stats[Idx(k)].showFailures;
      EventsOf(k).onDisplayFailed.Invoke(unit, {MediationNetwork::kErrorDisplayFailed, "Failed to display ad"}, info);
    });
    return;
  }
  eng::MainThread::Post([k, unit, info, script] {
    auto& st = St();
    ++st.stats[Idx(k)].impressions;
    EventsOf(k).onDisplayed.Invoke(unit, info);
    EventsOf(k).onRevenuePaid.Invoke(unit, info);
    if (script.clickOnShow) {
      ++st.stats[Idx(k)].clicks;
      EventsOf(k).onClicked.Invoke(unit, info);
    }
  });
  detail::After(script.showDuration, [k, unit, info, script] {
    auto& st = St();
    // The reward needs both the rewarded kind and the Completed outcome, and it precedes onHidden,
    // so a close handler already knows whether it was earned. Any other outcome that gets this far
    // raises onHidden alone.
    if (k == AdKind::Rewarded && script.showOutcome == ShowOutcome::Completed) {
      ++st.stats[Idx(k)].rewardsEarned;
      EventsOf(k).onReceivedReward.Invoke(unit, MediationReward{script.rewardType, script.rewardAmount}, info);
    }
    ++st.stats[Idx(k)].closes;
    EventsOf(k).onHidden.Invoke(unit, info);
  });
}

// --- banner-like views ---

void ReportViewImpression(AdKind k, const std::string& unit, View& v) {
  if (v.impressionReported || !v.state.loaded || !v.state.visible) return;
  // Set before posting, so a second call made before the posted event runs cannot report the
  // impression twice.
  v.impressionReported = true;
  MediationAdInfo info = Info(k, unit, v.state.placement, St().scripts[Idx(k)].revenue);
  eng::MainThread::Post([k, unit, info] {
    ++St().stats[Idx(k)].impressions;
    EventsOf(k).onRevenuePaid.Invoke(unit, info);
  });
}

// Before initialisation only a load failure is posted and no view is stored, so later calls for
// the unit find none.
void CreateView(AdKind k, const std::string& unit, MediationBannerPosition pos) {
  auto& s = St();
  ++s.stats[Idx(k)].loadRequests;
  if (!s.initialized) {
    PostLoadFailed(k, unit, {MediationNetwork::kErrorNotInitialized, "SDK not initialized"});
    return;
  }
  View& v = s.views[Idx(k)][unit];
  // Visibility, placement and the impression flag are reset too, so placement must be set after
  // creation and the new view can earn its own impression.
  v = View{};  // creating again replaces the old view
  v.state.exists = true;
  v.state.position = pos;
  v.token = s.nextToken++;
  const uint64_t token = v.token;
  const AdScript script = s.scripts[Idx(k)];
  detail::After(script.loadLatency, [k, unit, token, script] {
    auto& st = St();
    auto it = st.views[Idx(k)].find(unit);
    // Drops the answer for a view since destroyed or replaced. If creation 5 is followed by
    // creation 6 for the same unit, the first callback finds token 6 and returns, and only the
    // second reports.
    if (it == st.views[Idx(k)].end() || it->second.token != token) return;
    View& view = it->second;
    if (script.fill) {
      view.state.loaded = true;
      ++st.stats[Idx(k)].loadsFilled;
      EventsOf(k).onLoaded.Invoke(unit, Info(k, unit, view.state.placement, 0));
      // The handler may have destroyed or replaced the view.
      auto again = st.views[Idx(k)].find(unit);
      if (again != st.views[Idx(k)].end() && again->second.token == token)
        ReportViewImpression(k, unit, again->second);
    } else {
      view.state.loaded = false;
      ++st.stats[Idx(k)].loadsFailed;
      EventsOf(k).onLoadFailed.Invoke(unit, {script.noFillCode, script.noFillMessage});
    }
  });
}

// The pointer leads into the map and stays valid until that view is erased, so callers use it at
// once and don't keep it. A missing view is logged and gives null.
View* FindView(AdKind k, const std::string& unit) {
  auto& m = St().views[Idx(k)];
  auto it = m.find(unit);
  if (it == m.end()) {
    eng::Log::Warningf("[MediationNetwork] no {} view for {}", ToString(k), unit);
    return nullptr;
  }
  return &it->second;
}

// The request is counted even when no view exists. Showing before the load has arrived is allowed:
// the impression then waits for it.
void ShowView(AdKind k, const std::string& unit) {
  ++St().stats[Idx(k)].showRequests;
  if (View* v = FindView(k, unit)) {
    v->state.visible = true;
    ReportViewImpression(k, unit, *v);
  }
}

// Unlike FindView this logs nothing: an unknown unit gives a default state with exists false.
MediationNetwork::ViewState StateOf(AdKind k, const std::string& unit) {
  auto& m = St().views[Idx(k)];
  auto it = m.find(unit);
  return it == m.end() ? MediationNetwork::ViewState{} : it->second.state;
}

}  // namespace

// Calls made while a start is pending are ignored, and the one onSdkInitialized answers them all.
// The flag is cleared before the event, so a handler may try again after a failure.
void MediationNetwork::InitializeSdk() {
  auto& s = St();
  if (s.initializing) return;
  s.initializing = true;
  const MediationNetworkScript script = s.network;
  detail::After(script.initLatency, [script] {
    auto& st = St();
    st.initializing = false;
    st.initialized = script.initSucceeds;
    MediationSdkConfiguration config;
    config.isSuccessfullyInitialized = script.initSucceeds;
    config.hasUserConsent = script.hasUserConsent;
    onSdkInitialized().Invoke(config);
  });
}
bool MediationNetwork::isInitialized() { return St().initialized; }
// Reads the live script, so it answers before initialisation and can differ from the consent value
// delivered with the event.
bool MediationNetwork::HasUserConsent() { return St().network.hasUserConsent; }
eng::Event<const MediationSdkConfiguration&>& MediationNetwork::onSdkInitialized() {
  static eng::Event<const MediationSdkConfiguration&> e;
  return e;
}

void MediationNetwork::LoadInterstitial(const std::string& u) { LoadFullscreen(AdKind::Interstitial, u); }
bool MediationNetwork::IsInterstitialReady(const std::string& u) { return IsReady(AdKind::Interstitial, u); }
void MediationNetwork::ShowInterstitial(const std::string& u, const std::string& p) { ShowFullscreen(AdKind::Interstitial, u, p); }
void MediationNetwork::LoadRewardedAd(const std::string& u) { LoadFullscreen(AdKind::Rewarded, u); }
bool MediationNetwork::IsRewardedAdReady(const std::string& u) { return IsReady(AdKind::Rewarded, u); }
void MediationNetwork::ShowRewardedAd(const std::string& u, const std::string& p) { ShowFullscreen(AdKind::Rewarded, u, p); }
void MediationNetwork::LoadAppOpenAd(const std::string& u) { LoadFullscreen(AdKind::AppOpen, u); }
bool MediationNetwork::IsAppOpenAdReady(const std::string& u) { return IsReady(AdKind::AppOpen, u); }
void MediationNetwork::ShowAppOpenAd(const std::string& u, const std::string& p) { ShowFullscreen(AdKind::AppOpen, u, p); }

void MediationNetwork::CreateBanner(const std::string& u, MediationBannerPosition p) { CreateView(AdKind::Banner, u, p); }
void MediationNetwork::SetBannerPlacement(const std::string& u, const std::string& p) {
  if (View* v = FindView(AdKind::Banner, u)) v->state.placement = p;
}
void MediationNetwork::ShowBanner(const std::string& u) { ShowView(AdKind::Banner, u); }
void MediationNetwork::HideBanner(const std::string& u) {
  if (View* v = FindView(AdKind::Banner, u)) v->state.visible = false;
}
// A load still pending then finds no view and raises neither onLoaded nor onLoadFailed. Erasing an
// unknown unit does nothing.
void MediationNetwork::DestroyBanner(const std::string& u) { St().views[Idx(AdKind::Banner)].erase(u); }
void MediationNetwork::UpdateBannerPosition(const std::string& u, MediationBannerPosition p) {
  if (View* v = FindView(AdKind::Banner, u)) v->state.position = p;
}
void MediationNetwork::CreateMRec(const std::string& u, MediationBannerPosition p) { CreateView(AdKind::MRec, u, p); }
void MediationNetwork::SetMRecPlacement(const std::string& u, const std::string& p) {
  if (View* v = FindView(AdKind::MRec, u)) v->state.placement = p;
}
void MediationNetwork::ShowMRec(const std::string& u) { ShowView(AdKind::MRec, u); }
void MediationNetwork::HideMRec(const std::string& u) {
  if (View* v = FindView(AdKind::MRec, u)) v->state.visible = false;
}
void MediationNetwork::DestroyMRec(const std::string& u) { St().views[Idx(AdKind::MRec)].erase(u); }
void MediationNetwork::UpdateMRecPosition(const std::string& u, MediationBannerPosition p) {
  if (View* v = FindView(AdKind::MRec, u)) v->state.position = p;
}
MediationNetwork::ViewState MediationNetwork::bannerState(const std::string& u) { return StateOf(AdKind::Banner, u); }
MediationNetwork::ViewState MediationNetwork::mrecState(const std::string& u) { return StateOf(AdKind::MRec, u); }

// Each expansion defines one accessor with its own function-local static, so the events are
// created on first use and stay apart from MediationState.
#define SDK_MEDIATION_EVENTS(fn)          \
  MediationAdEvents& MediationNetwork::fn() { \
    static MediationAdEvents e;           \
    return e;                             \
  }
SDK_MEDIATION_EVENTS(interstitial)
SDK_MEDIATION_EVENTS(rewarded)
SDK_MEDIATION_EVENTS(appOpen)
SDK_MEDIATION_EVENTS(banner)
SDK_MEDIATION_EVENTS(mrec)
#undef SDK_MEDIATION_EVENTS

MediationNetworkScript& MediationNetwork::networkScript() { return St().network; }
// A mutable reference, meant to be set before the load or show it should affect.
AdScript& MediationNetwork::script(AdKind k) { return St().scripts[Idx(k)]; }
// Refers to the live counters; copy the value to compare before and after.
const AdStats& MediationNetwork::stats(AdKind k) { return St().stats[Idx(k)]; }

}  // namespace sdk::ads
