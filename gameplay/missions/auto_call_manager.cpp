/*
 * Runs two countdowns in turn: one to the next call, and one that accepts a ringing call. When the
 * first runs out, a mission is drawn, its texts are filled in and a call panel opens with the game
 * slowed. Accepting, by button or by timeout, swaps the panel for the objective. Closing or
 * declining restores normal speed and starts the first countdown again. objectivePanelShown holds
 * that countdown from the moment the call is due until the closing path clears it.
 */
#include "gameplay/missions/auto_call_manager.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "services/ads/ads_manager.h"
#include "services/ads/auto_ads_manager.h"
#include "services/remote_config/firebase_data.h"

// The call panels' and the accepted call's objective buttons.
ENG_OP(AutoCallManager, OnAcceptPressed);
ENG_OP(AutoCallManager, OnDeclinePressed);
ENG_OP(AutoCallManager, OnCallObjectivePanelClosed);
ENG_OP(AutoCallManager, OnObjectivePanelClosed);

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

}  // namespace

void AutoCallManager::Awake() {
  if (Instance() && Instance() != this) {
    eng::Destroy(&gameObject());
    return;
  }
  *instance_ = this;
}

void AutoCallManager::OnDestroy() {
  if (Instance() == this) *instance_ = nullptr;
}

void AutoCallManager::Start() {
  isRunning = true;
  timer = timerDuration;
  gameManager = GameManager::instance();
}

bool AutoCallManager::IsMissionBlocked() const {
  const GameManager* gm = gameManager.get();
  // A missing controller counts as blocked, so code that has passed this check can use the
  // controller without another null test.
  return !gm || gm->isMissionStarted || activePanelCount > 0;
}

void AutoCallManager::Update() {
  if (waitingForPlayerChoice) {
    // Real time: the call resolves although the game behind it runs at 1 %.
    autoAcceptTimer -= eng::Time::unscaledDeltaTime();
    // Rounded up, so 6.2 s left reads 7s and the label reaches 0s only when the time is out.
    SetCountdownText(fmt::format("AUTO ACCEPTING IN {}s", static_cast<int>(std::ceil(autoAcceptTimer))).c_str());
    if (autoAcceptTimer <= 0) {
      // Cleared before accepting, so the next frame cannot accept the same call again.
      waitingForPlayerChoice = false;
      AutoAcceptMission();
    }
  }
  if (IsMissionBlocked() || objectivePanelShown) {
    isRunning = false;
    return;
  }
  // The test above gates the countdown, not this flag, which is rewritten on each frame that gets
  // here.
  isRunning = true;
  timer -= eng::Time::deltaTime();
  if (timer <= 0) {
    timer = 0;
    // Set before the attempt to ring, so the following frames hold the countdown while the panel
    // is up.
    objectivePanelShown = true;
    isRunning = false;
    TryShowObjectivePanel();
  }
}

void AutoCallManager::TryShowObjectivePanel() {
  GameManager* gm = gameManager.get();
  if (IsMissionBlocked()) {
    RestartTimer();
    return;
  }
  if (gm->Missions.empty()) {  // nothing to offer: count down again
    RestartTimer();
    // No panel opened, so no button could clear this flag later; left set, it would hold the
    // countdown for good.
    objectivePanelShown = false;
    return;
  }
  // Relies on an exclusive upper end: three missions give index 0, 1 or 2.
  missionCaseIndex_ = eng::Random::Range(0, static_cast<int>(gm->Missions.size()));
  gm->CurrentMission = missionCaseIndex_;
  SetActive(gm->Cash2xButton, false);
  const MissionThings& mission = gm->Missions[missionCaseIndex_];
  for (auto* label : {&gm->AutoCallDescriptionText, &gm->autoCallWithBBDescriptionText, &gm->CallObjectiveText})
    if (*label) (*label)->SetText(mission.Description);
  if (gm->CallObjectiveRewardText) gm->CallObjectiveRewardText->SetText(std::to_string(mission.Reward));

  eng::Time::SetTimeScale(kCallTimeScale);
  FirebaseData* remote = FirebaseData::Instance();
  if (AdsManager::Instance() && remote && remote->police_showAutoCallWithBB()) {
    SetActive(gm->autoCallPanelWithBB, true);
    // Replaces the milder slowdown set above; the plain panel keeps the 0.9 scale.
    eng::Time::SetTimeScale(kFrozenTimeScale);
  } else {
    SetActive(gm->AutoCallPanel, true);
  }
  waitingForPlayerChoice = true;
  autoAcceptTimer = autoAcceptDelay;
  ShowCountdownLabels(true);
}

// Shared by the timeout and the accept button, which both clear waitingForPlayerChoice first.
// objectivePanelShown stays set, so no new call comes due until the objective is closed.
void AutoCallManager::AutoAcceptMission() {
  eng::Log::Info("Mission auto-accepted");
  GameManager* gm = gameManager.get();
  if (!gm) return;
  gm->ShowInt();
  gm->HideObjectInMIssion(false);
  SetActive(gm->AutoCallObjective, true);
  SetActive(gm->AutoCallPanel, false);
  SetActive(gm->autoCallPanelWithBB, false);
  // The game nearly stands still behind the objective until OnCallObjectivePanelClosed sets the
  // scale back to 1.
  eng::Time::SetTimeScale(kFrozenTimeScale);
}

void AutoCallManager::OnAcceptPressed() {
  waitingForPlayerChoice = false;
  AutoAcceptMission();
}

void AutoCallManager::OnDeclinePressed() {
  waitingForPlayerChoice = false;
  eng::Time::SetTimeScale(1);
  OnCallObjectivePanelClosed();
}

// The common way out for a declined call and a closed objective. It hides all three panels,
// whichever was open, and gives the next call a full timerDuration.
void AutoCallManager::OnCallObjectivePanelClosed() {
  if (GameManager* gm = gameManager.get()) {
    SetActive(gm->AutoCallPanel, false);
    SetActive(gm->autoCallPanelWithBB, false);
    SetActive(gm->AutoCallObjective, false);
  }
  objectivePanelShown = false;
  // Closed while ringing: the call must not accept itself afterwards.
  StopRinging();
  eng::Time::SetTimeScale(1);
  timer = timerDuration;
  isRunning = true;
}

void AutoCallManager::OnObjectivePanelClosed() {
  OnCallObjectivePanelClosed();
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->RestartTimer();
}

void AutoCallManager::RestartTimer() {
  timer = timerDuration;
  isRunning = true;
}

void AutoCallManager::ResumeTimer() {
  if (!IsMissionBlocked()) isRunning = true;
}

void AutoCallManager::AddTime(float extraSeconds) {
  if (extraSeconds <= 0) return;
  // With a duration of 30 s the cap is 90 s: 80 s left plus 30 s gives 90, not 110.
  timer = std::clamp(timer + extraSeconds, 0.0f, kMaxDurationsAhead * timerDuration);
  if (!isRunning && !IsMissionBlocked()) isRunning = true;
}

// Only ever raises the time left: with a minimum of 15 s, 10 s becomes 15 and 20 s stays 20.
void AutoCallManager::EnsureMinimumTime(float minSeconds) { timer = std::max(timer, minSeconds); }

void AutoCallManager::OnApplicationPause(bool paused) {
  // Pausing clears the flag unconditionally, while resuming sets it only if no mission or panel
  // blocks the call.
  if (paused || !IsMissionBlocked()) isRunning = !paused;
}

void AutoCallManager::StopRinging() {
  waitingForPlayerChoice = false;
  ShowCountdownLabels(false);
}

void AutoCallManager::ShowCountdownLabels(bool visible) {
  for (auto* label : {&autoAcceptTimerText, &autoAcceptTimerWithBBText})
    if (*label) (*label)->gameObject().SetActive(visible);
}

void AutoCallManager::SetCountdownText(const char* text) {
  for (auto* label : {&autoAcceptTimerText, &autoAcceptTimerWithBBText})
    if (*label) (*label)->SetText(text);
}
