/*
 * Runs a parking bar as a small state machine spread over the trigger callbacks and Update, which
 * share the flags Once, Timer and OneTime. Entering empties and shows the bar, staying starts
 * Timer, and Update fills the bar while Timer is set. The stay callback notices the full bar,
 * freezes the car and starts the delayed chain Com, CompletePanel, AfterAd.
 */
#include "gameplay/activities/parking_complete.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/ops.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/ui/widgets.h"
#include "gameplay/controller/game_manager.h"
#include "gameplay/vehicles/player_vehicle.h"
#include "services/ads/ads_calling.h"

// Invoke starts these two by their names as strings, so a rename must change the strings as well.
ENG_OP(ParkingComplete, Com);
ENG_OP(ParkingComplete, CompletePanel);

namespace {

void ShowObject(const eng::Ref<eng::GameObject>& go, bool on) {
  if (go) go->SetActive(on);
}

}  // namespace

void ParkingComplete::Start() {
  if (Fill_parking) Fill_parking->SetFillAmount(0);
}

// OneTime is cleared nowhere else, so a finished spot can complete again only after it has been
// enabled anew.
void ParkingComplete::OnEnable() {
  Once = false;
  OneTime = false;
  Timer = false;
}

void ParkingComplete::OnTriggerEnter(eng::Collider& other) {
  GameManager* gm = GameManager::instance();
  if (!other.gameObject().CompareTag("Player") || !gm || !gm->CurrentPlayerVehicle) return;
  if (!Fill_parking) return;
  Fill_parking->SetFillAmount(0);
  Fill_parking->gameObject().SetActive(true);
}

void ParkingComplete::OnTriggerStay(eng::Collider& other) {
  if (!other.gameObject().CompareTag("Player")) return;
  if (!Once) {
    Timer = true;
    Once = true;
  }
  // Fullness is tested here and not in Update, so completion needs a player collider still inside.
  // OneTime keeps later stay calls from starting the chain twice.
  if (Fill_parking && Fill_parking->fillAmount() >= 1 && !OneTime) {
    OneTime = true;
    Timer = false;
    if (Car) Car->SetIsKinematic(true);
    ShowObject(winFx, true);
    Invoke("Com", kComDelay);
    eng::Log::Info("[Parking] " + gameObject().name() + " full");
  }
}

void ParkingComplete::OnTriggerExit(eng::Collider&) {
  Timer = false;
  Once = false;
  if (!Fill_parking) return;
  Fill_parking->SetFillAmount(0);
  Fill_parking->gameObject().SetActive(false);
}

void ParkingComplete::Update() {
  if (!Timer || !Fill_parking || !Fill_parking->gameObject().activeInHierarchy()) return;
  // Counted in frames, not seconds: an empty bar needs about 20 updates at 0.05 each. The cap
  // keeps the last step from passing 1.
  Fill_parking->SetFillAmount(std::min(1.0f, Fill_parking->fillAmount() + kFillStep));
}

void ParkingComplete::Com() {
  if (Fill_parking) Fill_parking->gameObject().SetActive(false);
  if (GameManager* gm = GameManager::instance(); gm && gm->parkingCompleteText)
    gm->parkingCompleteText->gameObject().SetActive(false);
  Invoke("CompletePanel", kPanelDelay);
}

void ParkingComplete::CompletePanel() { AfterAd(); }

void ParkingComplete::AfterAd() {
  if (AdsCalling* ads = AdsCalling::instance()) ads->ShowMediumBanner();
  GameManager* gm = GameManager::instance();
  if (gm) {
    if (gm->parkingCompleteText) gm->parkingCompleteText->gameObject().SetActive(false);
    ShowObject(gm->parkingCompletePanel, true);
  }
  // Undoes the freeze made when the bar filled; without it the car would stay kinematic after the
  // panel opens.
  if (Car) Car->SetIsKinematic(false);
  ShowObject(winFx, false);
  eng::Log::Infof("[Parking] {} complete, panel open (pays {})", gameObject().name(), gm ? gm->parkingReward : 0);
  ShowObject(ParkingPoint, false);
  if (Fill_parking) {
    Fill_parking->gameObject().SetActive(false);
    Fill_parking->SetFillAmount(0);
  }
}
