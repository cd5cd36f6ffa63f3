// The controller's repair and refuel panels: a wreck or an empty tank (or a refuel station)
// opens one at time scale 0; paying 50 cash or watching a rewarded video fills its bar over
// timeToFill seconds of real time, then the driven vehicle is restored and the game runs on.
#include <algorithm>

#include "engine/core/ops.h"
#include "engine/core/settings_store.h"
#include "engine/core/time.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "gameplay/vehicles/refill_trigger.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_calling.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"

// The panels' buttons.
ENG_OP(GameManager, OnClickRepairByCash);
ENG_OP(GameManager, OnClickRefillByCash);
ENG_OP(GameManager, OnClickRepairByRewarded);
ENG_OP(GameManager, OnClickRefillByRewarded);
ENG_OP(GameManager, ShowRepairPanel);
ENG_OP(GameManager, ShowFuelPanel);

namespace {

void SetActive(const eng::Ref<eng::GameObject>& go, bool active) {
  if (go) go->SetActive(active);
}

void SetInteractable(const eng::Ref<eng::ui::Button>& b, bool on) {
  if (b) b->interactable = on;
}

void SetFill(const eng::Ref<eng::ui::Image>& bar, float v) {
  if (bar) bar->SetFillAmount(v);
}

}  // namespace

// The shared opening path for both panels, and a fresh start for each. Passing false to
// ActiveRepairing or ActiveFilling brings back the description objects and hides the filling ones
// left over from an earlier fill, and the bar goes to 0. With the time scale at 0, everything that
// runs while a panel is open must count real time.
void GameManager::OpenFillPanel(bool repair) {
  CloseObjectivePanel();
  eng::Time::SetTimeScale(0);
  if (repair) {
    ActiveRepairing(false);
    SetActive(CarHealthPopUp, true);
    SetFill(CarHealthPopUpBar, 0);
  } else {
    ActiveFilling(false);
    SetActive(CarFuelPopUp, true);
    SetFill(CarFuelPopUpBar, 0);
  }
}

void GameManager::ShowRepairPanel() { OpenFillPanel(true); }

void GameManager::ShowFuelPanel() { OpenFillPanel(false); }

// The two lists are exact opposites: true shows the filling objects and hides the description,
// false does the reverse. The fill routines don't call this themselves, so their starters do it
// first.
void GameManager::ActiveRepairing(bool state) {
  for (const auto& go : repairFilling) SetActive(go, state);
  for (const auto& go : repairDiscription) SetActive(go, !state);
}

void GameManager::ActiveFilling(bool state) {
  for (const auto& go : fuelFilling) SetActive(go, state);
  for (const auto& go : fuelDiscription) SetActive(go, !state);
}

// A refusal only shows the pop-up and returns, so no coins move, no routine starts and the panel
// keeps its state. Once paid, the continue button is hidden, and CashFill shows it again at the
// halfway stop.
void GameManager::PayCash(bool repair) {
  if (eng::SettingsStore::GetInt(kCoinsKey, 0) <= kFillPrice) {
    if (PopUpText) PopUpText->SetText(repair ? "NOT ENOUGH CASH" : "NOT ENOUNH CASH");
    SetActive(PopUpBox, true);
    return;
  }
  if (repair) {
    ActiveRepairing(true);
    AddCoins(-kFillPrice);
    SetActive(repairContinueBtn, false);
  } else {
    AddCoins(-kFillPrice);
    ActiveFilling(true);
    SetActive(fillingContinueBtn, false);
  }
  StartRoutine(CashFill(repair));
}

void GameManager::OnClickRepairByCash() { PayCash(true); }

void GameManager::OnClickRefillByCash() { PayCash(false); }

// Fills the bar in real time but stops once at the halfway mark for an interstitial. Both flags
// must be cleared first: a leftover interstitialShown would skip the ad, and a leftover adClosed
// would end the wait at once. With timeToFill at 4, the bar stops near 2 seconds, waits for
// adClosed, then runs the remaining 2 seconds. If timeToFill is 0 the loop and its division are
// skipped and the bar goes straight to full.
eng::Routine GameManager::CashFill(bool repair) {
  interstitialShown = false;
  adClosed = false;
  const eng::Ref<eng::ui::Button>& cash = repair ? RepairByCashBtn : RefillByCashBtn;
  const eng::Ref<eng::ui::Button>& video = repair ? RepairByRewardBtn : RefillByRewardBtn;
  const eng::Ref<eng::ui::Image>& bar = repair ? CarHealthPopUpBar : CarFuelPopUpBar;
  const eng::Ref<eng::GameObject>& continueBtn = repair ? repairContinueBtn : fillingContinueBtn;
  SetInteractable(cash, false);
  SetInteractable(video, false);
  SetFill(bar, 0);
  float elapsed = 0;
  while (elapsed < timeToFill) {
    elapsed += eng::Time::unscaledDeltaTime();
    SetFill(bar, std::clamp(elapsed / timeToFill, 0.0f, 1.0f));
    // The test reads the bar's own fill, so without a bar there is no ad and no continue button,
    // only the timer. A long frame that jumps from 0.4 to 1 still enters here, because the check
    // follows the fill and not the loop condition.
    if (bar && bar->fillAmount() >= 0.5f && !interstitialShown) {
      interstitialShown = true;
      ShowInterstitial();
      SetActive(continueBtn, true);
      // Time spent waiting is not added to elapsed, so the bar stands still. The flag comes from
      // AdClosedAfter, which ShowInterstitial starts, and not from an ad callback, so the wait
      // ends even when no ad placement exists.
      co_await eng::Until([this] { return adClosed; });
      co_await eng::NextFrame();
    } else {
      co_await eng::NextFrame();
    }
  }
  SetFill(bar, 1);
  co_await eng::WaitRealtime(kFillEndWait);
  if (repair) RepairComplete();
  else FuelComplete();
}

void GameManager::OnClickRepairByRewarded() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  if (!ads || !net || !net->IsInternetAvailable()) return;
  // The video can outlast this manager, so the callback holds a reference and tests it before use
  // instead of capturing the raw pointer.
  eng::Ref<GameManager> self = this;
  ads->ShowRewardedWithMediation([self] {
    if (GameManager* gm = self.get()) gm->OnRepairRewardedSuccess();
  });
}

void GameManager::OnClickRefillByRewarded() {
  AdsManager* ads = AdsManager::Instance();
  CheckInternetConnection* net = CheckInternetConnection::Instance();
  if (!ads || !net || !net->IsInternetAvailable()) return;
  eng::Ref<GameManager> self = this;
  ads->ShowRewardedWithMediation([self] {
    if (GameManager* gm = self.get()) gm->OnRewardedSuccess();
  });
}

void GameManager::OnRepairRewardedSuccess() {
  ActiveRepairing(true);
  StartRoutine(RewardedFill(true));
}

// The refuel counterpart of OnRepairRewardedSuccess, despite its general name;
// OnClickRefillByRewarded is what leads here.
void GameManager::OnRewardedSuccess() {
  ActiveFilling(true);
  StartRoutine(RewardedFill(false));
}

// The same real-time fill as CashFill without the halfway ad stop, since a video has already been
// watched. Both payment buttons are disabled so that a second fill can't be started over this one;
// the completion methods enable them again.
eng::Routine GameManager::RewardedFill(bool repair) {
  const eng::Ref<eng::ui::Image>& bar = repair ? CarHealthPopUpBar : CarFuelPopUpBar;
  SetInteractable(repair ? RepairByCashBtn : RefillByCashBtn, false);
  SetInteractable(repair ? RepairByRewardBtn : RefillByRewardBtn, false);
  SetFill(bar, 0);
  float elapsed = 0;
  while (elapsed < timeToFill) {
    elapsed += eng::Time::unscaledDeltaTime();
    SetFill(bar, std::clamp(elapsed / timeToFill, 0.0f, 1.0f));
    co_await eng::NextFrame();
  }
  SetFill(bar, 1);
  co_await eng::WaitRealtime(kFillEndWait);
  if (repair) RepairComplete();
  else FuelComplete();
}

// ResetVehicleDamage also makes the body dynamic again, undoing the freeze that ApplyDamage put on
// the wreck. The driven vehicle may be gone by now, in which case only the clock and the buttons
// are restored.
void GameManager::RepairComplete() {
  eng::Time::SetTimeScale(1);
  PlayClickSound();
  SetInteractable(RepairByCashBtn, true);
  SetInteractable(RepairByRewardBtn, true);
  if (PlayerVehicle* driven = CurrentPlayerVehicle.get()) driven->ResetVehicleDamage();
  sdk::analytics::DesignAnalytics::NewDesignEvent("Repair_Completed");
}

void GameManager::FuelComplete() {
  eng::Time::SetTimeScale(1);
  PlayClickSound();
  if (PlayerVehicle* driven = CurrentPlayerVehicle.get()) {
    // While this flag is set, PlayerVehicle::Update won't open the fuel panel again for an empty
    // tank. It has to be cleared here, or the next time the tank runs dry nothing would happen.
    driven->fuelReflling = false;
    driven->ResetVehicleFuel();
  }
  SetInteractable(RefillByCashBtn, true);
  SetInteractable(RefillByRewardBtn, true);
  sdk::analytics::DesignAnalytics::NewDesignEvent("Fuel_Completed");
  // The station that opened the panel gives back its hold on the call offers.
  if (RefillTrigger* station = servingStation.get()) station->ReleasePanel();
}

void GameManager::ShowInterstitial() {
  if (AdsCalling* placement = AdsCalling::instance()) placement->ShowMaxInterstitial(false);
  StartRoutine(AdClosedAfter());
}

eng::Routine GameManager::AdClosedAfter() {
  // Real time is needed because the panel holds the time scale at 0.
  co_await eng::WaitRealtime(kAdCloseWait);
  adClosed = true;
}

void GameManager::SetFuelComponents(eng::GameObject* visuals, eng::GameObject* partical) {
  fuelVisualsRoot = visuals;
  fuelParticle = partical;
}

void GameManager::RestoreFuelParticle() { StartRoutine(StationRestore()); }

// Works in two steps: the game clock runs again after the first delay, and the station's visuals
// return only after the second, so they come back after the sum of both. Both waits use real time,
// so the first one can end while the game is still paused.
eng::Routine GameManager::StationRestore() {
  co_await eng::WaitRealtime(kStationRestoreDelay);
  eng::Time::SetTimeScale(1);
  co_await eng::WaitRealtime(kStationReturnTime);
  SetActive(fuelVisualsRoot, true);
  SetActive(fuelParticle, false);
}
