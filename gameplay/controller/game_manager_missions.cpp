// The gameplay controller's mission operations: starting the offered mission, the countdown,
// the three ends (completion, arrest, failure), restoring the world, the end panels' buttons
// and the offer panels.
#include <cmath>
#include <string>

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/missions/auto_call_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/ads/auto_ads_manager.h"
#include "services/check_internet_connection.h"
#include "vehicle/input/motrel_ui_controller.h"

// The offer and end panels' buttons.
ENG_OP(GameManager, StartMission);
ENG_OP(GameManager, CloseObjectivePanel);
ENG_OP(GameManager, MissionNextBtn);
ENG_OP(GameManager, SkipMissionReward);
ENG_OP(GameManager, Mission2XReward);
ENG_OP(GameManager, TryShowObjectivePanel);
ENG_OP(GameManager, TryShowPoliceStationObjectivePanel);
ENG_OP(GameManager, ShowAdOnMissionDecline);

namespace {

// At exactly 20 s the text is already red, since the test in Update is a strict greater-than.
constexpr float kRedBelow = 20;           // the countdown turns red for its last 20 s
// Both ends are possible bonuses; Complete adds 1 to the maximum because the integer Range leaves
// out its upper bound.
constexpr int kBonusMin = 300, kBonusMax = 499;
constexpr int kDoubleRewardXP = 200;
constexpr float kHiddenObjectsBack = 15;  // after a mission ends
constexpr float kNextCallDelay = 15;
constexpr float kArrestAnim = 2, kArrestAnimTail = 1;
constexpr float kLoseAnimDelay = 1, kLoseAnim = 2;
constexpr float kRandomOfferTimeScale = 0.3f;

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void SetText(const eng::Ref<eng::ui::Text>& t, const std::string& text) {
  if (t) t->SetText(text);
}

// A control canvas is switched off as a canvas, so it keeps its own active state (only one of
// the two is active at a time) and comes back as it was.
void EnableControls(const eng::Ref<eng::GameObject>& go, bool enabled) {
  if (!go) return;
  if (auto* canvas = go->GetComponent<eng::ui::Canvas>()) canvas->SetEnabled(enabled);
}

// The target pose is read from the vehicle itself, so the teleport leaves it where it stands.
// Without a driven vehicle nothing happens.
void ReplaceDrivenVehicleOnItsPose(GameManager& gm) {
  if (PlayerVehicle* v = gm.CurrentPlayerVehicle.get())
    gm.TeleportVehicle(v->transform().position(), v->transform().rotation());
}

}  // namespace

void GameManager::Update() {
  // Both flags are needed: StartTimer alone does not make the clock run before StartMission, and a
  // mission without a timer never counts down.
  if (!isRunning || !isMissionStarted) return;
  elapsedTime -= eng::Time::deltaTime();
  UpdateTimerDisplay();
  if (timerText) {
    const float g = elapsedTime > kRedBelow ? 1.0f : 0.0f;
    timerText->color = eng::Color{1, g, g, 1};
  }
  if (elapsedTime <= 0) {
    // Clearing isRunning first keeps the next frame from entering this branch again.
    StopTimer();
    // The last step usually overshoots zero, and FormatTime floors negatives: -0.01 would read
    // "-1:-1". This replaces the text UpdateTimerDisplay has just written.
    SetText(timerText, "00:00");
    LevelFail();
  }
}

// Starts the mission that the offer panel left in CurrentMission. Setting isMissionStarted blocks
// further offers, and clearing missionEnded_ lets ClaimMissionEnd succeed once more; without that
// the new mission could not be completed or failed. The countdown is not started here but through
// StartTimer.
void GameManager::StartMission() {
  eng::Time::SetTimeScale(1);
  CloseObjectivePanel();
  SetActive(CheckCivilianParent, false);
  SetActive(MissionTriggersParent, false);
  isMissionStarted = true;
  missionEnded_ = false;
  HideObjectInMIssion(false);
  // The index is checked because no offer may have set it; the mission then starts without an
  // object of its own.
  if (CurrentMission >= 0 && CurrentMission < static_cast<int>(Missions.size()))
    SetActive(Missions[CurrentMission].MissionObject, true);
  if (Motrel_UIController) Motrel_UIController->AddNosAtMissionStart();
  if (PlayerVehicle* v = CurrentPlayerVehicle.get()) {
    v->ResetVehicleDamage();
    v->ResetVehicleFuel();
  }
}

// Shared closing step for the offer and call panels, also used by the ramp panel. It forces the
// time scale to 1, so a caller that wants slow time must set it afterwards.
void GameManager::CloseObjectivePanel() {
  AutoCallManager* calls = AutoCallManager::Instance();
  if (calls) calls->RestartTimer();
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
  eng::Time::SetTimeScale(1);
  SetActive(MissionObjectivePanel, false);
  SetActive(PoliceStationMissionObjectivePanel, false);
  SetActive(AutoCallPanel, false);
  SetActive(autoCallPanelWithBB, false);
  if (calls) {
    calls->objectivePanelShown = false;
    // A call closed while ringing must not accept itself behind whatever closed it.
    calls->StopRinging();
  }
}

// Takes seconds and overwrites any countdown in progress.
void GameManager::StartTimer(float time) {
  elapsedTime = time;
  isRunning = true;
  SetActive(timerObject, true);
}

void GameManager::StopTimer() {
  isRunning = false;
  SetActive(timerObject, false);
}

// Whole hours are dropped and fractions cut off: 3725 s gives "02:05" and 59.9 s gives "00:59".
// The display therefore reads "00:00" for the last fraction of a second before the mission fails.
std::string GameManager::FormatTime(float time) {
  const double t = time;
  const int minutes = static_cast<int>(std::floor(std::fmod(t, 3600.0) / 60.0));
  const int seconds = static_cast<int>(std::floor(std::fmod(t, 60.0)));
  return fmt::format("{:02}:{:02}", minutes, seconds);
}

void GameManager::UpdateTimerDisplay() { SetText(timerText, FormatTime(elapsedTime)); }

// Gate shared by completion, arrest and failure: the first to call it wins and later ones get
// false until StartMission clears the flag. This keeps a mission from being both paid and failed,
// or paid twice.
bool GameManager::ClaimMissionEnd() {
  if (missionEnded_) return false;
  missionEnded_ = true;
  return true;
}

void GameManager::MissionComplete(float delay) {
  if (ClaimMissionEnd()) StartRoutine(Complete(delay));
}

void GameManager::EnemyCarAressted() {
  if (!ClaimMissionEnd()) return;
  StopTimer();  // the countdown must not fail a mission the arrest is completing
  StartRoutine(ArrestCar());
}

void GameManager::LevelFail() {
  if (ClaimMissionEnd()) StartRoutine(Failed());
}

// Ends the mission before the delay, so the clock and the mission objects are already off while
// the player waits for the panel. The coins are added when the panel opens, not when its button is
// pressed.
eng::Routine GameManager::Complete(float delay) {
  EnableControls(MotrelControls, false);
  EnableControls(PlayerControls, false);
  MissionOverThings();
  co_await eng::Wait(delay);
  // With a bonus of 350 and a mission reward of 1000, TotalReward is 1350. It is kept in a member
  // because Reward2XDone pays from it later.
  const int bonus = eng::Random::Range(kBonusMin, kBonusMax + 1);
  const int reward =
      CurrentMission >= 0 && CurrentMission < static_cast<int>(Missions.size()) ? Missions[CurrentMission].Reward : 0;
  TotalReward = bonus + reward;
  SetText(BonusRewardText, std::to_string(bonus));
  SetText(MissionRewardText, std::to_string(reward));
  SetText(TotalRewardText, std::to_string(TotalReward));
  AddCoins(TotalReward);
  SetActive(LevelCompletePanel, true);
  ++*missionsCompleted_;
}

// Plays the arrest panel for 2 s, then starts the completion and keeps the panel up 1 s longer, so
// the two overlap. isMissionStarted stays true for those first 2 s, which holds back new offers.
eng::Routine GameManager::ArrestCar() {
  ReplaceDrivenVehicleOnItsPose(*this);
  SetActive(ArrestAnimPanel, true);
  co_await eng::Wait(kArrestAnim);
  // Calls Complete directly: EnemyCarAressted has already claimed the end, so MissionComplete
  // would be refused and nothing would be paid.
  StartRoutine(Complete(0));
  co_await eng::Wait(kArrestAnimTail);
  SetActive(ArrestAnimPanel, false);
}

// The lose animation appears after 1 s and the failed panel after 3 s. That panel is switched on
// before the animation goes off, leaving no gap between them.
eng::Routine GameManager::Failed() {
  EnableControls(MotrelControls, false);
  EnableControls(PlayerControls, false);
  co_await eng::Wait(kLoseAnimDelay);
  SetActive(LoseAnimPanel, true);
  co_await eng::Wait(kLoseAnim);
  SetActive(LevelFailedPanel, true);
  SetActive(LoseAnimPanel, false);
  ++*missionsFailed_;
  // Unlike in Complete, the clean-up comes last, so the mission counts as started throughout the
  // animation and no offer can open over it.
  MissionOverThings();
}

// Common clean-up for both outcomes. Clearing isMissionStarted allows offers again, the triggers
// come back at once, and the hidden objects follow 15 s later through Invoke.
void GameManager::MissionOverThings() {
  ReplaceDrivenVehicleOnItsPose(*this);
  SetActive(ChaseCarHealthBar, false);
  StopTimer();
  isMissionStarted = false;
  Invoke("ActivateHiddenObjects", kHiddenObjectsBack);
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->AddTime(kNextCallDelay);
  SetActive(CheckCivilianParent, true);
  SetActive(MissionTriggersParent, true);
  SetActive(GetBackTimer, false);
  SetActive(ObjectivePopUp, false);
  // Switches off every mission's object, not just the current one, so it does not depend on
  // CurrentMission being valid.
  for (const MissionThings& m : Missions) SetActive(m.MissionObject, false);
}

// Closes whichever end panel is open and gives back the controls that Complete or Failed switched
// off. Both video rewards call it first, so they need no closing code of their own.
void GameManager::MissionNextBtn() {
  eng::Time::SetTimeScale(1);
  PlayClickSound();
  SetActive(LevelCompletePanel, false);
  SetActive(LevelFailedPanel, false);
  if (AutoCallManager* calls = AutoCallManager::Instance()) calls->activePanelCount = 0;
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->activePanelCount = 0;
  EnableControls(MotrelControls, true);
  EnableControls(PlayerControls, true);
}

namespace {

// A rewarded video for an end-panel button; the handler runs only on an earned reward, and
// only while the controller still exists.
void RewardedVideo(GameManager& gm, void (GameManager::*handler)()) {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  // A missing service or connection leaves the end panel open, so the player can still use its
  // other button.
  if (!ads || !net || !net->IsInternetAvailable()) return;
  eng::Ref<GameManager> self = &gm;
  ads->ShowRewardedWithMediation([self, handler] {
    if (GameManager* g = self.get()) (g->*handler)();
  });
}

void TopBanner() {
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowTopBannerWithMeditation();
}

}  // namespace

void GameManager::SkipMissionReward() { RewardedVideo(*this, &GameManager::SkipRewardDone); }

void GameManager::SkipRewardDone() {
  MissionNextBtn();
  TopBanner();
  SetActive(SkipMissionText, true);
  sdk::analytics::DesignAnalytics::NewDesignEvent("RewardVid_SkipMission");
}

void GameManager::Mission2XReward() { RewardedVideo(*this, &GameManager::Reward2XDone); }

// Adds to what Complete has already paid: with a TotalReward of 1350, these two calls bring 2700
// more, 4050 in all. It relies on TotalReward still holding the last mission's sum.
void GameManager::Reward2XDone() {
  MissionNextBtn();
  TopBanner();
  AddCoins(TotalReward);
  AddCoins(TotalReward);
  SetActive(VictoryAnimPanel, true);
  AddXP(kDoubleRewardXP);
  sdk::analytics::DesignAnalytics::NewDesignEvent("RewardVid_Mission2XReward");
}

// Fills the widgets before showing the panel, so the previous offer's text is not seen. Each
// widget may be null and is then skipped; a Reward of 500 reads "500 GOLD".
void GameManager::ShowOfferPanel(const MissionThings& mission, eng::GameObject* panel, eng::ui::Image* icon,
                                 eng::ui::Text* description, eng::ui::Text* reward) {
  if (icon) icon->sprite = mission.Icon;
  if (description) description->SetText(mission.Description);
  if (reward) reward->SetText(fmt::format("{} GOLD", mission.Reward));
  if (panel) panel->SetActive(true);
}

void GameManager::TryShowObjectivePanel() {
  // Besides preventing an overlapping offer, this protects CurrentMission, which Complete reads
  // for the reward of the running mission. The empty check keeps the random index valid.
  if (isMissionStarted || Missions.empty()) return;
  CurrentMission = eng::Random::Range(0, static_cast<int>(Missions.size()));
  // Time runs at 0.3 while the offer is open, until CloseObjectivePanel restores it.
  eng::Time::SetTimeScale(kRandomOfferTimeScale);
  ShowOfferPanel(Missions[CurrentMission], MissionObjectivePanel.get(), MissionObjectiveIcon.get(),
                 MissionObjectiveDescriptionText.get(), MissionObjectiveRewardText.get());
  eng::Log::Info("---TryShowObjectivePanel: Game Manager ---");
}

// Same draw and slow-down as TryShowObjectivePanel, but shown in the police station's own widgets.
// Both write CurrentMission, so the latest offer decides what StartMission starts.
void GameManager::TryShowPoliceStationObjectivePanel() {
  if (isMissionStarted || Missions.empty()) return;
  CurrentMission = eng::Random::Range(0, static_cast<int>(Missions.size()));
  eng::Time::SetTimeScale(kRandomOfferTimeScale);
  ShowOfferPanel(Missions[CurrentMission], PoliceStationMissionObjectivePanel.get(),
                 PoliceStationMissionObjectiveIcon.get(), PoliceStationMissionObjectiveDescriptionText.get(),
                 PoliceStationMissionObjectiveRewardText.get());
  eng::Log::Info("---TryShowPoliceStationObjectivePanel: Game Manager ---");
}

void GameManager::ShowAdOnMissionDecline() {
  if (!isShowAdOnMissionDecline) return;
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowMaxInterstitial(false);
  // Restarts the automatic ad timer even when no placement was there to show the interstitial;
  // only the flag above skips both steps.
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
}
