/*
 * Shows an interstitial each time a countdown runs out, with a warning panel in its last seconds.
 * RefreshConfig reads the remote switch and interval, and RestartTimer then replaces the running
 * Countdown routine with a fresh one. Countdown lowers remainingTime frame by frame, stands still
 * while Held is true, and at zero requests the ad and calls RefreshConfig for the next round.
 * Other code can delay the ad by registering open panels or by raising remainingTime.
 */
#include "services/ads/auto_ads_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "services/ads/ads_calling.h"
#include "services/ads/gameplay_link.h"
#include "services/remote_config/firebase_data.h"
#include "services/remote_config/session_tracker.h"

namespace {
eng::Static<eng::Ref<AutoAdsManager>> gInstance;

// Counts 1 and 2 have their own interval; any other count, such as 0 or 7, uses the S3 value.
double VariantInterval(const FirebaseData& remote, int entryCount) {
  switch (entryCount) {
    case 1: return remote.police_autoAdsInterval_S1();
    case 2: return remote.police_autoAdsInterval_S2();
    default: return remote.police_autoAdsInterval_S3();
  }
}
}  // namespace

ENG_OP(AutoAdsManager, StartTimer);
ENG_OP(AutoAdsManager, ResumeTimer);
ENG_OP(AutoAdsManager, RestartTimer);
ENG_OP(AutoAdsManager, PauseTimer);
ENG_OP(AutoAdsManager, StopTimer);
ENG_OP(AutoAdsManager, RegisterPanelOpen);
ENG_OP(AutoAdsManager, RegisterPanelClose);
ENG_OP(AutoAdsManager, RefreshConfig);
ENG_OP(AutoAdsManager, UseDefaultsAndStart);

AutoAdsManager* AutoAdsManager::Instance() { return gInstance->get(); }

void AutoAdsManager::Awake() {
  if (AutoAdsManager* existing = Instance(); existing && existing != this) {
    eng::Destroy(gameObject());
    return;
  }
  *gInstance = this;
  if (!countdownPanel) {
    eng::Log::Error("[AutoAdsManager] countdownPanel is not assigned! UI will not work.");
  } else {
    countdownPanel->SetActive(false);
  }
}

void AutoAdsManager::OnDestroy() {
  if (Instance() == this) *gInstance = nullptr;
}

void AutoAdsManager::Start() { RefreshConfig(); }

void AutoAdsManager::RefreshConfig() {
  if (const FirebaseData* remote = FirebaseData::Instance()) {
    adsEnabled = remote->police_isAutoAdsEnabled();
    // Without a session tracker the switch is still updated, but the interval stays as it was.
    if (const SessionTracker* session = SessionTracker::Instance()) {
      const double interval = VariantInterval(*remote, session->EntryCount());
      // An interval of zero or less would ask for an interstitial every frame; such a value
      // (absent or mistyped remotely) keeps the interval we have.
      if (interval > 0) {
        adInterval = static_cast<float>(interval);
      } else if (adsEnabled) {
        eng::Log::Warningf("[AutoAdsManager] remote interval {} is not positive; keeping {}s", interval, adInterval);
      }
    }
  } else {
    eng::Log::Error("[AutoAdsManager] MyFirebase not found! Using defaults.");
    adInterval = kDefaultInterval;
    adsEnabled = true;
    RestartTimer();
  }
  eng::Log::Infof("[AutoAdsManager] MyFirebase \xE2\x86\x92 Enabled:{}  Interval:{}s", adsEnabled ? "True" : "False",
                  adInterval);
  // When the switch is off, a countdown already running is not stopped here; Held freezes it
  // instead.
  if (adsEnabled) RestartTimer();
}

void AutoAdsManager::UseDefaultsAndStart() {
  adInterval = kDefaultInterval;
  adsEnabled = true;
  RestartTimer();
}

void AutoAdsManager::StartTimer() { RestartTimer(); }
// Resuming does not continue from the time left: a 60 s countdown stopped at 12 s starts again at
// 60.
void AutoAdsManager::ResumeTimer() { RestartTimer(); }

void AutoAdsManager::RestartTimer() {
  ShowCountdown(false);
  // The old routine is stopped before the new one starts, so two countdowns do not lower
  // remainingTime together.
  StopRoutine(*timerRoutine_);
  remainingTime = adInterval;
  *timerRoutine_ = StartRoutine(Countdown());
}

void AutoAdsManager::PauseTimer() { StopTimer(); }

void AutoAdsManager::StopTimer() {
  StopRoutine(*timerRoutine_);
  *timerRoutine_ = {};
  // A countdown stopped in its last seconds must not leave its panel on screen.
  ShowCountdown(false);
}

// A count, not a flag, because panels can overlap: after two opens and one close it is 1 and the
// countdown is still held.
void AutoAdsManager::RegisterPanelOpen() { ++activePanelCount; }

void AutoAdsManager::RegisterPanelClose() {
  // An unmatched close is ignored; a negative count would cancel out the next open.
  if (activePanelCount > 0) --activePanelCount;
}

void AutoAdsManager::AddTime(float extraSeconds) {
  if (extraSeconds <= 0 || !adsEnabled) return;
  remainingTime = std::clamp(remainingTime + extraSeconds, 0.0f, kMaxIntervalsAhead * adInterval);
  if (!timerRunning() && !AnyPanelActive()) RestartTimer();
}

void AutoAdsManager::EnsureMinimumTime(float minSeconds) {
  // Only ever raises the time: with a minimum of 10, 3 s left becomes 10 and 20 s stays 20.
  if (adsEnabled && remainingTime < minSeconds) remainingTime = minSeconds;
}

bool AutoAdsManager::Held() const {
  const FirebaseData* remote = FirebaseData::Instance();
  return (remote && remote->closeAllAds()) || !adsEnabled || AnyPanelActive() || GameplayLink::IsMissionStarted();
}

void AutoAdsManager::ShowCountdown(bool visible) {
  // Countdown calls this every frame, so SetActive runs only on a real change.
  if (countdownPanel && countdownPanel->activeSelf() != visible) countdownPanel->SetActive(visible);
}

eng::Routine AutoAdsManager::Countdown() {
  while (true) {
    // Waiting comes first in the loop, so the continue below also passes through it and a held
    // countdown does not spin within one frame.
    co_await eng::NextFrame();
    if (Held()) {
      ShowCountdown(false);
      continue;
    }
    remainingTime -= eng::Time::deltaTime();
    if (remainingTime <= CountdownThreshold) {
      ShowCountdown(true);
      // Rounded up, so 2.3 s left reads as 3 and the text does not reach 0 while time remains.
      if (Counter) Counter->text = fmt::format("Ad Starting in {}s", static_cast<int>(std::ceil(remainingTime)));
    } else {
      ShowCountdown(false);
    }
    if (remainingTime <= 0) {
      ShowCountdown(false);
      eng::Log::Info("[AutoAdsManager] SHOW INTERSTITIAL");
      // Without an AdsCalling object no ad is requested, but the next round still starts.
      if (AdsCalling* calling = AdsCalling::instance()) calling->ShowMaxInterstitial(false);
      // Starts the next countdown when still enabled; this one ends either way.
      RefreshConfig();
      co_return;
    }
  }
}
