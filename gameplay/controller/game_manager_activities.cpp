// GameManager's side of the free-roam activities: the speed camera's panels, the double-cash
// offer, and the return of collected cash pickups.
#include <string>

#include "aircraft_traffic/helicopter/helicopter_controller.h"
#include "characters/player/third_person_controller.h"
#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/ui/widgets.h"
#include "gameplay/activities/cash_pickup.h"
#include "gameplay/controller/game_manager.h"
#include "sdk/analytics/design_analytics.h"
#include "services/ads/ads_manager.h"
#include "services/check_internet_connection.h"

ENG_OP(GameManager, ClaimReward);
ENG_OP(GameManager, OnClickWatchVideo);
ENG_OP(GameManager, OnClick2x);
ENG_OP(GameManager, RestoreCashParticle);

namespace {

constexpr float kTwoXSeconds = 5;
constexpr float kRestoreSlowSeconds = 0.2f, kRestoreRestSeconds = 7;  // real time
constexpr int kDoubleCash = 50;

void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}
void SetLabel(const eng::Ref<eng::ui::Text>& label, const std::string& text) {
  if (label) label->SetText(text);
}
// A rewarded video whose reward runs handler, while the controller still exists.
void Rewarded(GameManager& gm, void (GameManager::*handler)(), bool askConnection) {
  AdsManager* ads = AdsManager::Instance();
  if (!ads) return;
  if (askConnection) {
    CheckInternetConnection* net = CheckInternetConnection::Instance();
    if (!net || !net->IsInternetAvailable()) return;
  }
  eng::Ref<GameManager> self = &gm;
  ads->ShowRewardedWithMediation([self, handler] {
    if (GameManager* g = self.get()) (g->*handler)();
  });
}

}  // namespace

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
  eng::Log::Infof("[SpeedCamera] claimed {}", CaptureReward);
}

void GameManager::OnClickWatchVideo() { Rewarded(*this, &GameManager::Claim3xReward, false); }

void GameManager::Claim3xReward() {
  eng::Time::SetTimeScale(1);
  if (CaptureReward != 0) AddCoins(3 * CaptureReward);
  Show(CaptureSpeedPanel, false);
  eng::Log::Infof("[SpeedCamera] claimed triple {}", 3 * CaptureReward);
}

void GameManager::Show2X_Btn() {
  if (*twoXCoroutine) StopRoutine(*twoXCoroutine);
  *twoXCoroutine = StartRoutine(TwoXButton());
}

eng::Routine GameManager::TwoXButton() {
  Show(Cash2xButton, true);
  co_await eng::Wait(kTwoXSeconds);
  Show(Cash2xButton, false);
}

void GameManager::OnClick2x() { Rewarded(*this, &GameManager::Collecteable2x, true); }

void GameManager::Collecteable2x() {
  AddCoins(kDoubleCash);
  Show(Cash2xButton, false);
  sdk::analytics::DesignAnalytics::NewDesignEvent("Collectable_2xCoins");
  eng::Log::Infof("[Activities] double cash +{}", kDoubleCash);
}

void GameManager::SetComponents(CashPickup* pickup) { lastCashPickup_ = pickup; }

void GameManager::RestoreCashParticle() {
  if (lastCashPickup_) StartRoutine(RestoreCash(lastCashPickup_));
}

eng::Routine GameManager::RestoreCash(eng::Ref<CashPickup> pickup) {
  co_await eng::WaitRealtime(kRestoreSlowSeconds);
  // Only the pickup's own slow-motion ends here; a pause or panel opened meanwhile stays.
  if (eng::Time::timeScale() == CashPickup::kSlowScale) {
    eng::Time::SetTimeScale(1);
    eng::Log::Info("[Cash] slow-motion over (time scale 1.00)");
  }
  co_await eng::WaitRealtime(kRestoreRestSeconds);
  CashPickup* p = pickup.get();
  if (!p) co_return;
  p->isCollected = false;
  if (p->triggerCollider) p->triggerCollider->SetEnabled(true);
  if (p->visualsRoot) p->visualsRoot->SetActive(true);
  if (p->particle) p->particle->SetActive(false);
  eng::Log::Info("[Cash] " + p->gameObject().name() + " is back");
}
