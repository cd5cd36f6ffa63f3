// GameManager's side of the free-roam activities: the parking panel, the speed camera's
// panels, the double-cash offer, the ramp goals' panel and the return of collected cash pickups.
#include <string>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "characters/player/third_person_controller.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/activity_common.h"
#include "gameplay/activities/cash_pickup.h"
#include "gameplay/activities/ramp_victory_trigger.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_manager.h"
#include "services/ads/auto_ads_manager.h"
#include "services/check_internet_connection.h"

// Pays the player for free-roam activities and puts the world back afterwards. Other code hands in
// the current parking spot, ramp goal or cash pickup, and button handlers then pay coins, hide the
// panel and restore normal time where it was slowed. Spots and goals that must return later go
// into first-in, first-out queues, each push paired with a delayed Invoke that names the operation
// taking one entry out. Buttons that offer a video go through one helper, which pays through a
// callback instead of on the click.
ENG_OP(GameManager, ClaimReward);
ENG_OP(GameManager, OnClickWatchVideo);
ENG_OP(GameManager, OnClick2x);
ENG_OP(GameManager, RestoreCashParticle);
ENG_OP(GameManager, ActivateParking);
ENG_OP(GameManager, OnClickParkingNoThanks);
ENG_OP(GameManager, OnClickParking3x);
ENG_OP(GameManager, ShowCompletePanel);
ENG_OP(GameManager, ResetCurrentRamp);
ENG_OP(GameManager, ResetRampMission);
ENG_OP(GameManager, OnClickRamp3XReward);

namespace {

constexpr float kTwoXSeconds = 5;
constexpr float kRestoreSlowSeconds = 0.2f, kRestoreRestSeconds = 7;  // real time
constexpr int kDoubleCash = 50;

// Unassigned references are skipped, so a scene that lacks one of these panels or effects still
// runs the rest of the handler.
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void SetLabel(const eng::Ref<eng::ui::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}
// A rewarded video whose reward runs handler, while the controller still exists.
void Rewarded(GameManager& gm, void (GameManager::*handler)(), bool askConnection) {
  // With no ads manager, or with no connection when askConnection is set, the click does nothing:
  // no reward is paid and the panel stays open.
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return;
  if (askConnection) {
    CheckInternetConnection* net = CheckInternetConnection::Instance();
    if (!net || !net->IsInternetAvailable()) return;
  }
  // The callback can run long after the click, so it captures a Ref instead of the raw controller
  // and checks it again before calling the handler.
  eng::Ref<GameManager> self = &gm;
  ads->ShowRewardedWithMediation([self, handler] {
    if (GameManager* g = self.get()) (g->*handler)();
  });
}

void StartAutoAdsTimer() {
  if (AutoAdsManager* autoAds = AutoAdsManager::Instance()) autoAds->StartTimer();
}
void SetKinematic(const eng::Ref<eng::Rigidbody>& rb, bool on) {
  if (rb) rb->SetIsKinematic(on);
}

}  // namespace

// --- parking ---

void GameManager::SetTrigeredParking(eng::GameObject* parking) {
  // Must be set before the panel's buttons are used, because both payout paths queue whatever is
  // stored here.
  currentParkingPoint = parking;
  if (parking) eng::Log::Info("<color=cyan>[GameManager] Triggerd Parking Registered</color>");
}

// Takes the oldest queued spot. Both payout paths push one entry and use the same delay, so
// entries come out in the order they went in: park at A, then B, and A returns first even though
// currentParkingPoint is already B. With an empty queue it falls back to the current spot.
void GameManager::ActivateParking() {
  eng::Ref<eng::GameObject> spot = currentParkingPoint;
  if (!parkingReturns_.empty()) {
    spot = parkingReturns_.front();
    parkingReturns_.erase(parkingReturns_.begin());
  }
  // The queue entry is already removed by now, so a spot that no longer exists uses up its turn
  // and does not hold back the ones behind it.
  if (!spot) return;
  spot->SetActive(true);
  eng::Log::Info("[Parking] " + spot->name() + " is back");
}

void GameManager::OnClickParkingNoThanks() {
  AddCoins(parkingReward);
  Show(parkingCompletePanel, false);
  eng::Time::SetTimeScale(1);
  StartAutoAdsTimer();
  // Queued by value of the current reference, since currentParkingPoint may be replaced by another
  // spot before the delay has passed.
  parkingReturns_.push_back(currentParkingPoint);
  Invoke("ActivateParking", kParkingReturnDelay);
  eng::Log::Infof("[Parking] paid {} (cash {})", parkingReward, activities::Cash());
}

void GameManager::OnClickParking3x() { Rewarded(*this, &GameManager::Parking2x, true); }

// Runs as the video's reward and repeats the closing steps of OnClickParkingNoThanks with three
// times the pay: a parkingReward of 100 adds 300 in a single call. The two are alternatives, so a
// change to how the panel closes belongs in both.
void GameManager::Parking2x() {
  AddCoins(parkingReward * 3);
  StartAutoAdsTimer();
  Show(parkingCompletePanel, false);
  eng::Time::SetTimeScale(1);
  parkingReturns_.push_back(currentParkingPoint);
  Invoke("ActivateParking", kParkingReturnDelay);
  eng::Log::Infof("[Parking] paid triple {} (cash {})", parkingReward * 3, activities::Cash());
}

// --- ramp goals ---

void GameManager::SetTrigeredParticle(eng::GameObject* particle, eng::GameObject* fx) {
  winParticle = particle;
  winFX = fx;
}

void GameManager::SetPlayerCar(eng::Rigidbody* rb) { playerCarRb = rb; }

void GameManager::SetCurrentRamp(RampVictoryTrigger* victoryRamp) { rampVictoryTrigger = victoryRamp; }

// First step of the ramp sequence: the car is made kinematic so physics no longer moves it, and it
// stays that way until ResetRampMission releases it.
void GameManager::RampCompleteMission() {
  SetKinematic(playerCarRb, true);
  Show(winFX, true);
  Invoke("ShowCompletePanel", kRampPanelDelay);
  eng::Log::Info("[Ramp] landed, car frozen");
}

void GameManager::ShowCompletePanel() {
  // Has to come before the slow-down, because CloseObjectivePanel sets the time scale back to 1
  // and would otherwise cancel it.
  CloseObjectivePanel();
  eng::Time::SetTimeScale(kParkingPanelScale);
  Show(missionCompletePanel, true);
  eng::Log::Infof("[Ramp] panel open (time scale {:.2f})", eng::Time::timeScale());
}

// Undoes the freeze, the effects and the slow-down, pays kRampReward and queues the goal for
// rearming. Ramp3X also ends here, so this payment is made on both paths.
void GameManager::ResetRampMission() {
  SetKinematic(playerCarRb, false);
  Show(winParticle, false);
  Show(winFX, false);
  eng::Time::SetTimeScale(1);
  AddCoins(kRampReward);
  Show(missionCompletePanel, false);
  rampRearms_.push_back(rampVictoryTrigger);
  Invoke("ResetCurrentRamp", kRampRearmDelay);
  eng::Log::Infof("[Ramp] claimed +{} (cash {})", kRampReward, activities::Cash());
}

// Same scheme as ActivateParking: the oldest queued goal is rearmed, so landing on a second ramp
// within the delay does not make the first one miss its reset.
void GameManager::ResetCurrentRamp() {
  eng::Ref<RampVictoryTrigger> goal = rampVictoryTrigger;
  if (!rampRearms_.empty()) {
    goal = rampRearms_.front();
    rampRearms_.erase(rampRearms_.begin());
  }
  if (RampVictoryTrigger* g = goal.get()) g->ResetTrigger();
}

void GameManager::OnClickRamp3XReward() { Rewarded(*this, &GameManager::Ramp3X, true); }

// Pays its own kRampReward, then leaves the regular payment and all the clean-up to
// ResetRampMission. Closing the panel here as well would be redundant.
void GameManager::Ramp3X() {
  AddCoins(kRampReward);
  eng::Log::Infof("[Ramp] video +{} (cash {})", kRampReward, activities::Cash());
  ResetRampMission();
}

// --- speed camera, double cash and pickups ---

bool GameManager::ShowVehicleNotice(const eng::Collider& other) {
  eng::Ref<eng::GameObject>* notice = nullptr;
  if (other.GetComponent<Rotavel::HelicopterController>()) {
    notice = &ChangeVehicleText;
  } else if (other.GetComponent<Ostrim::ThirdPersonController>()) {
    notice = &BringVehicleText;
  } else {
    return false;
  }
  if (*notice && !(*notice)->activeInHierarchy()) {
    (*notice)->SetActive(true);
    eng::Log::Info("[Activities] notice: " + (*notice)->name());
  }
  return true;
}

// Splits the reading over two labels: Value 87 with ReqSpeed 120 gives "87" and "/120".
void GameManager::CaptureSpeedShow(int Value, int ReqSpeed) {
  Show(CaptureSpeedPanel, true);
  SetLabel(CapturedSpeed, std::to_string(Value));
  SetLabel(RequireSpeed, "/" + std::to_string(ReqSpeed));
}

void GameManager::CaptureSlowSpeedShow(int Value, int ReqSpeed) {
  Show(SlowSpeedBar, true);
  SetLabel(CapSlowSpeed, std::to_string(Value));
  SetLabel(Req, "/" + std::to_string(ReqSpeed));
}

void GameManager::ClaimReward() {
  eng::Time::SetTimeScale(1);
  Show(CaptureSpeedPanel, false);
  if (CaptureReward != 0) AddCoins(CaptureReward);
  eng::Log::Infof("[SpeedCamera] claimed {} (cash {})", CaptureReward, activities::Cash());
}

// Unlike the parking, ramp and double-cash buttons, this one skips the connection check and goes
// straight to the ads manager.
void GameManager::OnClickWatchVideo() { Rewarded(*this, &GameManager::Claim3xReward, false); }

void GameManager::Claim3xReward() {
  eng::Time::SetTimeScale(1);
  if (CaptureReward != 0) AddCoins(3 * CaptureReward);
  Show(CaptureSpeedPanel, false);
  eng::Log::Infof("[SpeedCamera] claimed triple {} (cash {})", 3 * CaptureReward, activities::Cash());
}

void GameManager::Show2X_Btn() {
  // Stops the earlier countdown so that it cannot hide the button during a new offer. Shown at 0 s
  // and again at 3 s, the button stays until 8 s, not 5 s.
  if (*twoXCoroutine) StopRoutine(*twoXCoroutine);
  *twoXCoroutine = StartRoutine(TwoXButton());
}

eng::Routine GameManager::TwoXButton() {
  Show(Cash2xButton, true);
  co_await eng::Wait(kTwoXSeconds);
  Show(Cash2xButton, false);
}

void GameManager::OnClick2x() { Rewarded(*this, &GameManager::Collecteable2x, true); }

// Hides the button at once and leaves the TwoXButton routine running; its later hide then finds
// the button already off, and a new offer stops it first.
void GameManager::Collecteable2x() {
  AddCoins(kDoubleCash);
  Show(Cash2xButton, false);
  sdk::analytics::DesignAnalytics::NewDesignEvent("Collectable_2xCoins");
  eng::Log::Infof("[Activities] double cash +{} (cash {})", kDoubleCash, activities::Cash());
}

// Remembers only the latest pickup, so it has to be called before RestoreCashParticle for that
// same pickup.
void GameManager::SetComponents(CashPickup* pickup) { lastCashPickup_ = pickup; }

void GameManager::RestoreCashParticle() {
  if (lastCashPickup_) StartRoutine(RestoreCash(lastCashPickup_));
}

// Holds its own reference to the pickup, so collecting another one meanwhile does not redirect
// this routine. Both waits use real time and are therefore not stretched by the slow-motion: the
// pickup returns 0.2 + 7 = 7.2 s after collection handling starts.
eng::Routine GameManager::RestoreCash(eng::Ref<CashPickup> pickup) {
  co_await eng::WaitRealtime(kRestoreSlowSeconds);
  // Only the pickup's own slow-motion ends here; a pause or panel opened meanwhile stays.
  if (eng::Time::timeScale() == CashPickup::kSlowScale) {
    eng::Time::SetTimeScale(1);
    eng::Log::Info("[Cash] slow-motion over (time scale 1.00)");
  }
  co_await eng::WaitRealtime(kRestoreRestSeconds);
  // The raw pointer is fetched only after the last wait, as the pickup may have been destroyed in
  // between. Any wait added below would need a new fetch.
  CashPickup* p = pickup.get();
  if (!p) co_return;
  p->isCollected = false;
  if (p->triggerCollider) p->triggerCollider->SetEnabled(true);
  if (p->visualsRoot) p->visualsRoot->SetActive(true);
  if (p->particle) p->particle->SetActive(false);
  eng::Log::Info("[Cash] " + (p->visualsRoot ? p->visualsRoot->name() : p->gameObject().name()) + " is back");
}
